// ansicomic-dump: feeds bytes through the interpreter on a memory console and prints the screen,
// so an artist can check what a page will look like, byte for byte.
//
//   ansicomic-dump [--at=X,Y] < bytes
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "show/dump.h"
#include "video/dac.h"

namespace {

constexpr const char* kUsage = "usage: ansicomic-dump [--at=X,Y] < bytes";

int Usage() {
  std::fprintf(stderr, "%s\n", kUsage);
  return 2;
}

bool ParsePosition(std::string_view text, int& x, int& y) {
  int consumed = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%d,%d%n", &x, &y, &consumed) != 2) return false;
  if (consumed != static_cast<int>(copy.size())) return false;
  return x >= 1 && x <= ansicomic::kScreenColumns && y >= 1 && y <= ansicomic::kScreenRows;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ansicomic;
  int x = 1, y = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--at=")) {
      if (!ParsePosition(arg.substr(5), x, y)) return Usage();
    } else {
      return Usage();
    }
  }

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
  const std::string dump = DumpState(ConsoleDisplay());
  std::fwrite(dump.data(), 1, dump.size(), stdout);
  return 0;
}
