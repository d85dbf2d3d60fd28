// ansicomic-window: the show in a window of its own, drawn with a PC font. Takes no arguments.
//
// Test and documentation hook: ANSICOMIC_WINDOW_SCREENSHOT=FILE.png writes the window's picture
// as a PNG once, ANSICOMIC_WINDOW_SCREENSHOT_AT_MS milliseconds after start (default 0).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/window/window_platform.h"
#include "show/script.h"
#include "video/dac.h"

namespace {

// Returns false when the hook's time is not a number of milliseconds.
bool ReadScreenshotOptions(ansicomic::WindowOptions& options) {
  if (const char* path = std::getenv("ANSICOMIC_WINDOW_SCREENSHOT")) options.screenshot_path = path;
  const char* at = std::getenv("ANSICOMIC_WINDOW_SCREENSHOT_AT_MS");
  if (at == nullptr) return true;
  const std::string_view text(at);
  long long ms = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size() || ms < 0) return false;
  options.screenshot_at = std::chrono::milliseconds(ms);
  return true;
}

std::string OneLine(std::string text) {
  for (char& ch : text)
    if (ch == '\n' || ch == '\r') ch = ' ';
  return text;
}

}  // namespace

int main() {
  using namespace ansicomic;
  WindowOptions options;
  if (!ReadScreenshotOptions(options)) {
    std::fprintf(stderr, "ansicomic-window: ANSICOMIC_WINDOW_SCREENSHOT_AT_MS is not a number\n");
    return 2;
  }
  std::string error;
  const std::unique_ptr<WindowPlatform> platform = WindowPlatform::Open(options, error);
  if (!platform) {
    std::fprintf(stderr, "ansicomic-window: %s\n", OneLine(error).c_str());
    return 1;
  }
  return PlayShow(*platform, BlankDisplay());
}
