// ansicomic-dump: shows the inside of the emulated display as text, so an artist can check what a
// page will look like, byte for byte, and tests can compare whole screens.
//
//   ansicomic-dump [--at=X,Y] < bytes        feed standard input through the interpreter
//   ansicomic-dump --page NAME [--page NAME ...]   draw built-in pages as the show does
//   ansicomic-dump --show                    run the whole show under a virtual clock
//   ansicomic-dump --check DIR               check the content files in DIR against their rules
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/ansi.h"
#include "apps/command_line.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "show/autopilot.h"
#include "show/content/content_check.h"
#include "show/dump.h"
#include "show/pages.h"
#include "show/present.h"
#include "show/script.h"
#include "video/dac.h"

namespace {

using namespace ansicomic;

constexpr const char* kUsage =
    "usage: ansicomic-dump [--at=X,Y] < bytes | --page NAME [--page NAME ...] | --show | "
    "--check DIR";

int Usage() {
  std::fprintf(stderr, "%s\n", kUsage);
  return 2;
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

long long Milliseconds(PlatformTime time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

bool ParsePosition(std::string_view text, int& x, int& y) {
  int consumed = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%d,%d%n", &x, &y, &consumed) != 2) return false;
  if (consumed != static_cast<int>(copy.size())) return false;
  return x >= 1 && x <= kScreenColumns && y >= 1 && y <= kScreenRows;
}

int DumpInput(int x, int y) {
  MemoryPlatform platform;
  Frame display = BlankDisplay();
  display.cursor_column = x;
  display.cursor_row = y;
  ConsoleInit(platform, display);
  AnsiReset();
  const int code = RunProgram([] {
    int ch;
    while ((ch = std::getchar()) != EOF) AnsiFeed(static_cast<std::uint8_t>(ch));
  });
  if (code != 0) return code;
  Print(DumpState(ConsoleDisplay()));
  return 0;
}

int DumpPages(const std::vector<std::string_view>& names) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  FillPages();
  SavedPalette = ConsoleDisplay().dac;
  for (std::string_view name : names) {
    if (!FindScreenPage(name) && !FindStoryPicture(name)) {
      std::string known;
      for (const ContentFile& file : ContentFiles())
        if (file.kind != ContentKind::kStoryLines)
          known += (known.empty() ? "" : ", ") + std::string(file.name);
      std::fprintf(stderr, "ansicomic-dump: no page called '%.*s' (%s)\n",
                   static_cast<int>(name.size()), name.data(), known.c_str());
      return 2;
    }
  }
  const int code = RunProgram([&] {
    for (std::string_view name : names) {
      if (const ScreenPage* page = FindScreenPage(name))
        ShowPage(*page);
      else
        ShowStoryPicture(*FindStoryPicture(name));
    }
  });
  if (code != 0) return code;
  Print(DumpState(ConsoleDisplay()));
  return 0;
}

// Runs the show, pressing a space whenever it waits for a key, and prints the screen each time.
int DumpShow() {
  MemoryPlatform platform;
  int snapshots = 0;
  Autopilot autopilot({}, [&](KeyWait wait, MemoryPlatform& p) {
    std::printf("snapshot %d at %lld ms: %s\n", ++snapshots, Milliseconds(p.Now()),
                wait == KeyWait::kPause ? "pause" : "readkey");
    Print(DumpState(ConsoleDisplay(), DumpExtras::kShow));
  });
  autopilot.Attach(platform);
  const int code = PlayShow(platform, BlankDisplay());
  std::printf("exit %d at %lld ms\n", code, Milliseconds(platform.Now()));
  return code;
}

// Prints every broken rule of the content files in `folder` as file:line:column: message.
int CheckFolder(const std::string& folder) {
  const std::vector<ContentProblem> problems = CheckContent(ReadContentFolder(folder));
  for (const ContentProblem& problem : problems)
    std::printf("%s\n", FormatProblem(problem).c_str());
  if (!problems.empty()) return 1;
  std::printf("%zu files in %s keep every rule\n", ContentFiles().size(), folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto verdict = ReadHelpOrVersion({"ansicomic-dump", ""}, kUsage, argc, argv))
    return *Answer(*verdict);
  int x = 1, y = 1;
  bool show = false;
  std::vector<std::string_view> pages;
  bool at_given = false;
  const char* check_folder = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--at=")) {
      if (!ParsePosition(arg.substr(5), x, y)) return Usage();
      at_given = true;
    } else if (arg == "--page" && i + 1 < argc) {
      pages.emplace_back(argv[++i]);
    } else if (arg.starts_with("--page=")) {
      pages.push_back(arg.substr(7));
    } else if (arg == "--show") {
      show = true;
    } else if (arg == "--check" && i + 1 < argc) {
      check_folder = argv[++i];
    } else {
      return Usage();
    }
  }
  if ((show ? 1 : 0) + (pages.empty() ? 0 : 1) + (at_given ? 1 : 0) + (check_folder ? 1 : 0) > 1)
    return Usage();
  if (check_folder) return CheckFolder(check_folder);
  if (show) return DumpShow();
  if (!pages.empty()) return DumpPages(pages);
  return DumpInput(x, y);
}
