// ansicomic-window: the show in a window of its own, drawn with a PC font. The show takes no
// arguments; the command line has only --help and --version.
//
// Test and documentation hook: ANSICOMIC_WINDOW_SCREENSHOT=FILE.png writes the window's picture
// as a PNG once, ANSICOMIC_WINDOW_SCREENSHOT_AT_MS milliseconds after start or later (default
// 0), once the picture has stood unchanged for ANSICOMIC_WINDOW_SCREENSHOT_STEADY_MS (default
// 0). The show goes on afterwards.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/command_line.h"
#include "apps/icon.h"
#include "apps/window_arguments.h"
#include "files/safe_text.h"
#include "platform/window/screenshot_platform.h"
#include "platform/window/window_platform.h"
#include "show/script.h"
#include "video/dac.h"

namespace {

// Reads a number of milliseconds from the environment variable `name`, if it is set; returns
// the name when it is set to anything else.
const char* ReadMilliseconds(const char* name, ansicomic::PlatformTime& time) {
  const char* value = std::getenv(name);
  if (value == nullptr) return nullptr;
  const std::optional<long long> ms =
      ansicomic::ParseNumber(value, 0, std::numeric_limits<long long>::max());
  if (!ms) return name;
  time = std::chrono::milliseconds(*ms);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ansicomic;
  if (const auto exit_code = Answer(ReadWindowCommandLine(argc, argv))) return *exit_code;
  ScreenshotOptions screenshot;
  if (const char* path = std::getenv("ANSICOMIC_WINDOW_SCREENSHOT")) screenshot.path = path;
  for (const char* bad :
       {ReadMilliseconds("ANSICOMIC_WINDOW_SCREENSHOT_AT_MS", screenshot.at),
        ReadMilliseconds("ANSICOMIC_WINDOW_SCREENSHOT_STEADY_MS", screenshot.steady)}) {
    if (bad != nullptr) {
      std::fprintf(stderr, "ansicomic-window: %s is not a number of milliseconds\n", bad);
      return 2;
    }
  }
  std::string error;
  const std::unique_ptr<WindowPlatform> window = WindowPlatform::Open(error);
  if (!window) {
    std::fprintf(stderr, "ansicomic-window: %s\n", SafeToShow(error).c_str());
    return 1;
  }
  window->SetIcon(DrawIcon(kWindowIconSize), kWindowIconSize);
  if (screenshot.path.empty()) return PlayShow(*window, BlankDisplay());
  ScreenshotPlatform platform(
      *window,
      [&window](std::vector<std::uint32_t>& pixels) { return window->ReadPicture(pixels); },
      screenshot);
  return PlayShow(platform, BlankDisplay());
}
