// ansicomic-icon: the build's tool that draws the desktop icon (see icon.h) at each size asked for.
//
//   ansicomic-icon OUT_PREFIX SIZE...
//
// Each SIZE gives OUT_PREFIX-SIZE.png, SIZE x SIZE pixels with alpha.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "apps/command_line.h"
#include "apps/icon.h"
#include "pixels/png_file.h"

int main(int argc, char** argv) {
  using namespace ansicomic;
  if (argc < 3) {
    std::fprintf(stderr,
                 "ansicomic-icon: needs OUT_PREFIX and at least one SIZE\n"
                 "usage: ansicomic-icon OUT_PREFIX SIZE...\n");
    return 2;
  }
  const std::string prefix = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::optional<long long> size = ParseNumber(argv[i], kSmallestIconSize, 4096);
    if (!size) {
      std::fprintf(stderr,
                   "ansicomic-icon: SIZE takes a whole number from %d to 4096, not %s\n"
                   "usage: ansicomic-icon OUT_PREFIX SIZE...\n",
                   kSmallestIconSize, argv[i]);
      return 2;
    }
    const int side = static_cast<int>(*size);
    const std::vector<std::uint32_t> icon = DrawIcon(side);
    if (icon.empty()) {
      std::fprintf(stderr, "ansicomic-icon: the page %s cannot be drawn\n", kIconPage);
      return 1;
    }
    const std::string path = prefix + "-" + argv[i] + ".png";
    if (!WritePngWithAlpha(path, icon, side, side)) {
      std::fprintf(stderr, "ansicomic-icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
