// The window's picture of a frame, drawn without a window: known cells against patterns built
// from the font table and the VGA's standard colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pixels/font.h"
#include "pixels/rasteriser.h"
#include "video/dac.h"

namespace ansicomic {
namespace {

// The VGA text palette's colours as 0x00RRGGBB: 6-bit 42 -> 170 (AA), 21 -> 85 (55), 63 -> 255.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kBrown = 0xAA5500;
constexpr std::uint32_t kLightGrey = 0xAAAAAA;
constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// GoogleTest builds a new fixture for each test, so every test starts with a blank frame and a
// buffer full of 123456h. That value is none of the colours expected here, so a pixel that was not
// drawn can be told from a drawn one.
class RasteriserTest : public ::testing::Test {
 protected:
  // The cursor is hidden unless a test shows it.
  RasteriserTest() : frame_(BlankDisplay()), pixels_(kPicturePixels, 0x123456) {
    frame_.cursor_shape = kHiddenCursorShape;
  }

  // Columns and rows count from 1. The attribute's low four bits are the foreground, the next
  // three the background, and bit 7 is blinking.
  void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    frame_.At(column, row) = Cell{ch, attr};
  }
  // Changes to frame_ reach pixels_ only through this call, so it has to come between Put and any
  // look at the picture.
  void Draw(bool blink_phase_on = true, bool cursor_phase_on = true) {
    RasteriseFrame(frame_, blink_phase_on, cursor_phase_on, pixels_);
  }
  // Cells count from 1, but x and y inside a cell count from 0. Cell (5, 3) at x 0, y 0 is pixel
  // column 36 of pixel row 32.
  std::uint32_t Pixel(int column, int row, int x, int y) const {
    return pixels_[static_cast<std::size_t>((row - 1) * kCellHeight + y) * kPictureWidth +
                   static_cast<std::size_t>((column - 1) * kCellWidth + x)];
  }
  // The cell's 9x16 pixels as rows of '#' (foreground) and '.' (background); '?' for others.
  std::vector<std::string> CellPicture(int column, int row, std::uint32_t fg,
                                       std::uint32_t bg) const {
    std::vector<std::string> lines;
    for (int y = 0; y < kCellHeight; ++y) {
      std::string line;
      for (int x = 0; x < kCellWidth; ++x) {
        const std::uint32_t pixel = Pixel(column, row, x, y);
        // The foreground is tested first, so fg and bg must differ for the picture to mean
        // anything. Undrawn pixels come out as '?' and fail the comparison.
        line += pixel == fg ? '#' : pixel == bg ? '.' : '?';
      }
      lines.push_back(line);
    }
    return lines;
  }
  // What a glyph looks like with the ninth column blank or repeating the eighth.
  static std::vector<std::string> GlyphPicture(std::uint8_t ch, bool ninth_repeats) {
    std::vector<std::string> lines;
    // Bit 7 is the leftmost dot. A row of 81h gives "#......#" and then a ninth '.', or '#' when
    // the ninth column repeats the eighth.
    for (std::uint8_t dots : kCp437Font[ch]) {
      std::string line;
      for (int bit = 7; bit >= 0; --bit) line += ((dots >> bit) & 1) != 0 ? '#' : '.';
      line += ninth_repeats && (dots & 1) != 0 ? '#' : '.';
      lines.push_back(line);
    }
    return lines;
  }
  static std::vector<std::string> BlankPicture() {
    return std::vector<std::string>(kCellHeight, std::string(kCellWidth, '.'));
  }

  Frame frame_;
  std::vector<std::uint32_t> pixels_;
};

TEST_F(RasteriserTest, AGlyphShowsInItsPaletteColoursAndLeavesItsNeighboursAlone) {
  Put(5, 3, 'A', 0x1E);  // yellow on blue
  Draw();
  EXPECT_EQ(CellPicture(5, 3, kYellow, kBlue), GlyphPicture('A', false));
  // The cells to the left, to the right and above would show any pixel drawn outside the glyph's
  // own cell.
  EXPECT_EQ(CellPicture(4, 3, kLightGrey, kBlack), BlankPicture());
  EXPECT_EQ(CellPicture(6, 3, kLightGrey, kBlack), BlankPicture());
  EXPECT_EQ(CellPicture(5, 2, kLightGrey, kBlack), BlankPicture());
  EXPECT_EQ(CellPicture(80, 25, kLightGrey, kBlack), BlankPicture());  // the last cell is drawn
}

TEST_F(RasteriserTest, TheNinthColumnRepeatsTheEighthOnlyForC0hToDFh) {
  struct Case {
    std::uint8_t ch;
    bool repeats;
  };
  // Each of these has ink in its eighth column, so the ninth shows which rule applied.
  const Case cases[] = {{0xC0, true},  {0xC4, true},  {0xDB, true}, {0xDF, true},
                        {0xB0, false}, {0xB2, false}, {'_', false}, {'M', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << std::hex << int{c.ch});
    const auto& glyph = kCp437Font[c.ch];
    // Without ink in the eighth column both rules give the same picture, and the case would pass
    // whatever the rasteriser did.
    ASSERT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t d) { return d & 1; }));
    Put(10, 10, c.ch, 0x0F);
    Draw();
    EXPECT_EQ(CellPicture(10, 10, kWhite, kBlack), GlyphPicture(c.ch, c.repeats));
  }
}

TEST_F(RasteriserTest, BlinkingCellsShowTheirGlyphOnlyInTheOnPhase) {
  // 9Eh is 1Eh with bit 7 set. The bit means blinking and does not brighten the background, so
  // blue is expected in both phases.
  Put(1, 1, 'B', 0x9E);  // blinking yellow on blue
  Put(2, 1, 'C', 0x1E);  // the same colours without blinking
  Draw(/*blink_phase_on=*/true);
  EXPECT_EQ(CellPicture(1, 1, kYellow, kBlue), GlyphPicture('B', false));
  Draw(/*blink_phase_on=*/false);
  EXPECT_EQ(CellPicture(1, 1, kYellow, kBlue), BlankPicture());
  EXPECT_EQ(CellPicture(2, 1, kYellow, kBlue), GlyphPicture('C', false));
}

TEST_F(RasteriserTest, TheCursorFillsItsScanLinesInTheCellsForegroundWhileOn) {
  struct Case {
    const char* name;
    CursorShape shape;
    bool phase_on;
    // With first above last, the loop that lights the expected lines does not run and the cell
    // stays blank.
    int first, last;  // the scan lines expected lit; first > last for none
  };
  const Case cases[] = {
      {"restored shape 05h-06h", kRestoredCursorShape, true, 5, 6},
      {"restored shape, off phase", kRestoredCursorShape, false, 1, 0},
      {"hidden shape 26h", kHiddenCursorShape, true, 1, 0},
      {"underline 0Eh-0Fh", CursorShape{0x0E, 0x0F}, true, 14, 15},
      {"end past the cell", CursorShape{0x0C, 0x1F}, true, 12, 15},
      {"start below end", CursorShape{0x08, 0x04}, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from a fresh frame, so nothing is left of the case before.
    frame_ = BlankDisplay();
    Put(7, 4, ' ', 0x17);  // light grey on blue
    frame_.cursor_column = 7;
    frame_.cursor_row = 4;
    frame_.cursor_shape = c.shape;
    Draw(true, c.phase_on);
    std::vector<std::string> expected = BlankPicture();
    // The cursor is eight dots wide here because the cell holds a space, which is outside C0h-DFh,
    // so the ninth column stays background.
    for (int y = c.first; y <= c.last; ++y) expected[static_cast<std::size_t>(y)] = "########.";
    EXPECT_EQ(CellPicture(7, 4, kLightGrey, kBlue), expected);
  }
}

TEST_F(RasteriserTest, TheCursorJoinsLineCellsAndShowsInABlinkingCellsOffPhase) {
  frame_.cursor_shape = kRestoredCursorShape;
  frame_.cursor_column = 3;
  frame_.cursor_row = 2;
  Put(3, 2, 0xC4, 0x8E);  // a blinking yellow line
  Draw(/*blink_phase_on=*/false, /*cursor_phase_on=*/true);
  std::vector<std::string> expected = BlankPicture();
  expected[5] = expected[6] = "#########";
  EXPECT_EQ(CellPicture(3, 2, kYellow, kBlack), expected);
}

TEST_F(RasteriserTest, ADacWriteChangesEveryCellThatUsesTheEntry) {
  // Colour 6 shows through entry 20, not entry 6.
  Put(1, 1, 'x', 0x06);
  // 60h has colour 6 as the background and black as the foreground, so the same DAC entry is
  // checked in both roles.
  Put(40, 12, 'z', 0x60);
  Put(80, 25, 'y', 0x07);
  Draw();
  EXPECT_EQ(CellPicture(1, 1, kBrown, kBlack), GlyphPicture('x', false));
  EXPECT_EQ(CellPicture(40, 12, kBlack, kBrown), GlyphPicture('z', false));

  frame_.dac[20] = DacEntry{0, 63, 0};
  // A decoy: a rasteriser that took the colour number as the DAC index would draw magenta here,
  // and the pictures would show '?'.
  frame_.dac[6] = DacEntry{63, 0, 63};
  Draw();
  constexpr std::uint32_t kGreen = 0x00FF00;
  EXPECT_EQ(CellPicture(1, 1, kGreen, kBlack), GlyphPicture('x', false));
  EXPECT_EQ(CellPicture(40, 12, kBlack, kGreen), GlyphPicture('z', false));
  // Colour 7 uses neither changed entry, so this cell must look as it did before.
  EXPECT_EQ(CellPicture(80, 25, kLightGrey, kBlack), GlyphPicture('y', false));
}

TEST_F(RasteriserTest, ABufferTooSmallIsLeftUntouched) {
  // One pixel short is enough for the whole call to draw nothing, rather than as much as fits.
  std::vector<std::uint32_t> small(kPicturePixels - 1, 0x123456);
  RasteriseFrame(frame_, true, true, small);
  EXPECT_TRUE(
      std::all_of(small.begin(), small.end(), [](std::uint32_t p) { return p == 0x123456; }));
}

TEST_F(RasteriserTest, AnAreaDrawsItsCellsAndTheCursorInItAndNothingElse) {
  Put(2, 2, 'A', 0x1E);
  Put(3, 2, 'B', 0x4F);
  Put(10, 10, 'C', 0x0F);  // outside the area
  frame_.cursor_shape = kRestoredCursorShape;
  frame_.cursor_column = 3;
  frame_.cursor_row = 2;
  std::vector<std::uint32_t> whole(kPicturePixels, 0);
  // The full drawing is the reference: inside its area, RasteriseArea must give the same pixels.
  RasteriseFrame(frame_, true, true, whole);

  // The area is first column, first row, last column, last row, counted from 1 with both ends
  // included: columns 2 and 3 of row 2, which are pixels 9-26 across and 16-31 down.
  RasteriseArea(frame_, true, true, CellArea{2, 2, 3, 2}, pixels_);
  // Mismatches are counted so that a fault gives one failure instead of one for each pixel.
  int wrong = 0;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const bool inside =
          x >= kCellWidth && x < 3 * kCellWidth && y >= kCellHeight && y < 2 * kCellHeight;
      const std::uint32_t pixel = pixels_[static_cast<std::size_t>(y * kPictureWidth + x)];
      wrong += pixel == (inside ? whole[static_cast<std::size_t>(y * kPictureWidth + x)] : 0x123456)
                   ? 0
                   : 1;
    }
  EXPECT_EQ(wrong, 0);

  // A cursor outside the area is not drawn; an area past the screen's edge is clipped.
  std::fill(pixels_.begin(), pixels_.end(), 0x123456);
  // Column 90 and row 30 do not exist, so drawing has to stop at column 80 and row 25.
  RasteriseArea(frame_, true, true, CellArea{10, 10, 90, 30}, pixels_);
  // The cursor at (3, 2) lies outside this area, so its first scan line must still hold the fill
  // value.
  EXPECT_EQ(Pixel(3, 2, 0, kRestoredCursorShape.FirstScanLine()), 0x123456u);
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x)
      EXPECT_EQ(Pixel(10, 10, x, y),
                whole[static_cast<std::size_t>((9 * kCellHeight + y) * kPictureWidth +
                                               9 * kCellWidth + x)]);
  // The bottom right pixel of the screen: clipping must still draw the last cell in full.
  EXPECT_EQ(Pixel(80, 25, 8, 15), whole.back());
}

}  // namespace
}  // namespace ansicomic
