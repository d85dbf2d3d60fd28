// ansicomic-icon: the build's tool that draws the desktop icon from the show's own art. It shows
// a built-in page as the show does, draws it as the window version would, cuts a square of whole
// cells out of it and writes that square as a PNG at each size asked for.
//
//   ansicomic-icon PAGE COLUMN ROW COLUMNS OUT_PREFIX SIZE...
//
// The square starts at cell COLUMN, ROW (1-based) and is COLUMNS cells wide; since a cell is 9x16
// dots, COLUMNS must be a multiple of 16 for the square to end on a cell boundary
// (16 columns x 9 rows = 144x144 dots). Each SIZE gives OUT_PREFIX-SIZE.png.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/ansi.h"
#include "apps/command_line.h"
#include "console/console.h"
#include "pixels/area_scale.h"
#include "pixels/png_file.h"
#include "pixels/rasteriser.h"
#include "platform/memory/memory_platform.h"
#include "show/pages.h"
#include "show/present.h"
#include "video/dac.h"

namespace {

using namespace ansicomic;

// What was wrong, then the usage line; exit code 2.
int Usage(const std::string& reason) {
  std::fprintf(stderr,
               "ansicomic-icon: %s\nusage: ansicomic-icon PAGE COLUMN ROW COLUMNS OUT_PREFIX "
               "SIZE...\n",
               reason.c_str());
  return 2;
}

// "" for a whole number from 1 up, or what is wrong with `text` as the argument `name`.
std::string NotANumber(std::string_view name, std::string_view text, int& number) {
  const std::optional<long long> read = ParseNumber(text, 1, std::numeric_limits<int>::max());
  if (!read) return std::string(name) + " takes a whole number from 1 up, not " + std::string(text);
  number = static_cast<int>(*read);
  return "";
}

// The page as the show leaves it once it has faded in.
bool DrawPage(std::string_view name, std::vector<std::uint32_t>& pixels) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  FillPages();
  SavedPalette = ConsoleDisplay().dac;
  const ScreenPage* page = FindScreenPage(name);
  if (page == nullptr) return false;
  if (RunProgram([&] { ShowPage(*page); }) != 0) return false;
  pixels.assign(kPicturePixels, 0);
  RasteriseFrame(ConsoleDisplay(), true, false, pixels);
  return true;
}

std::uint32_t Brightest(std::span<const std::uint32_t> pixels) {
  std::uint32_t brightest = 0;
  for (std::uint32_t pixel : pixels)
    for (int shift : {0, 8, 16}) brightest = std::max(brightest, (pixel >> shift) & 0xFF);
  return brightest;
}

// Thin strokes shrunk to a few pixels come out dim grey; the small sizes are raised so that their
// brightest pixel is as bright as the art's, keeping every colour's hue.
void RaiseToBrightest(std::vector<std::uint32_t>& icon, std::uint32_t art_brightest) {
  const std::uint32_t icon_brightest = Brightest(icon);
  if (icon_brightest == 0 || icon_brightest >= art_brightest) return;
  for (std::uint32_t& pixel : icon) {
    std::uint32_t raised = 0;
    for (int shift : {0, 8, 16})
      raised |= (((pixel >> shift) & 0xFF) * art_brightest / icon_brightest) << shift;
    pixel = raised;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) return Usage("needs PAGE COLUMN ROW COLUMNS OUT_PREFIX and at least one SIZE");
  int column = 0, row = 0, columns = 0;
  for (const std::string& wrong :
       {NotANumber("COLUMN", argv[2], column), NotANumber("ROW", argv[3], row),
        NotANumber("COLUMNS", argv[4], columns)})
    if (!wrong.empty()) return Usage(wrong);
  if (columns % 16 != 0)
    return Usage("COLUMNS takes a multiple of 16, not " + std::string(argv[4]));
  const PictureArea area{(column - 1) * kCellWidth, (row - 1) * kCellHeight, columns * kCellWidth};

  std::vector<std::uint32_t> pixels;
  if (!DrawPage(argv[1], pixels)) {
    std::fprintf(stderr, "ansicomic-icon: no full-screen page called '%s'\n", argv[1]);
    return 1;
  }
  const std::uint32_t art_brightest =
      Brightest(ScaleSquare(pixels, kPictureWidth, area, area.side));
  if (art_brightest == 0) {
    std::fprintf(stderr, "ansicomic-icon: nothing is drawn in that square of %s\n", argv[1]);
    return 1;
  }
  const std::string prefix = argv[5];
  for (int i = 6; i < argc; ++i) {
    int size = 0;
    const std::string wrong = NotANumber("SIZE", argv[i], size);
    if (!wrong.empty()) return Usage(wrong);
    std::vector<std::uint32_t> icon = ScaleSquare(pixels, kPictureWidth, area, size);
    if (icon.empty()) {
      std::fprintf(stderr, "ansicomic-icon: that square is not inside the screen\n");
      return 1;
    }
    RaiseToBrightest(icon, art_brightest);
    const std::string path = prefix + "-" + argv[i] + ".png";
    if (!WritePng(path, icon, size, size)) {
      std::fprintf(stderr, "ansicomic-icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
