// Which cells a picture must draw again to show a newer frame: what a palette change takes in,
// and, for a long run of changes of every kind, that drawing only those cells onto the picture
// before always gives the rasteriser's whole picture of the newest frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "pixels/changed_area.h"
#include "pixels/rasteriser.h"
#include "video/dac.h"

namespace ansicomic {
namespace {

// Blanks in light grey on black, a yellow A on blue at (10, 5) and a blank on red at (20, 8).
Frame FewColours() {
  Frame frame = BlankDisplay();
  frame.cursor_shape = kHiddenCursorShape;
  frame.At(10, 5) = Cell{'A', 0x1E};
  frame.At(20, 8) = Cell{' ', 0x40};
  return frame;
}

TEST(ChangedCellArea, APaletteChangeTakesInTheCellsWhoseLookItChanges) {
  struct Case {
    const char* what;
    std::size_t entry;  // the DAC entry made bright green
    bool cursor;        // a cursor shows on the blank at (40, 12)
    std::optional<CellArea> area;
  };
  const Case kCases[] = {
      {"yellow, the A's foreground", 62, false, CellArea{10, 5, 10, 5}},
      {"blue, the A's background", 1, false, CellArea{10, 5, 10, 5}},
      {"red, a blank's background", 4, false, CellArea{20, 8, 20, 8}},
      {"light grey, the foreground of blanks only", 7, false, std::nullopt},
      {"light grey, the colour of the cursor on a blank", 7, true, CellArea{40, 12, 40, 12}},
      {"an entry that no colour number shows", 13, true, std::nullopt},
      {"black, the background of nearly every cell", 0, false, CellArea{}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Frame drawn = FewColours();
    if (c.cursor) {
      drawn.cursor_shape = kRestoredCursorShape;
      drawn.cursor_column = 40;
      drawn.cursor_row = 12;
    }
    Frame next = drawn;
    next.dac[c.entry] = DacEntry{0, 63, 0};
    EXPECT_EQ(ChangedCellArea(drawn, {}, next, {}), c.area);
  }
}

TEST(ChangedCellArea, TheSamePictureNeedsNothing) {
  const Frame frame = FewColours();
  EXPECT_EQ(ChangedCellArea(frame, {}, frame, {}), std::nullopt);
  EXPECT_EQ(ChangedCellArea(frame, {true, true}, frame, {false, false}), std::nullopt)
      << "nothing blinks and no cursor shows";
}

// A small fixed generator, so that a failure comes back the same.
class Dice {
 public:
  std::uint32_t Next(std::uint32_t below) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) % below;
  }

 private:
  std::uint32_t state_ = 2027;
};

TEST(ChangedCellArea, DrawingOnlyTheChangedCellsAddsUpToTheWholePicture) {
  Dice dice;
  Frame frame = BlankDisplay();
  PicturePhases phases;
  std::vector<std::uint32_t> picture(kPicturePixels);
  RasteriseFrame(frame, phases.blink_on, phases.cursor_on, picture);
  std::vector<std::uint32_t> whole(kPicturePixels);
  // Glyphs with and without dots, and both halves of the line-drawing range.
  const std::uint8_t kGlyphs[] = {' ', 0, 0xFF, 'A', 0xDB, 0xC4, 0xB3, '.'};
  for (int step = 1; step <= 400; ++step) {
    const Frame drawn = frame;
    const PicturePhases drawn_phases = phases;
    switch (dice.Next(6)) {
      case 0:
      case 1:
        for (std::uint32_t n = dice.Next(6); n > 0; --n)
          frame.At(1 + static_cast<int>(dice.Next(80)), 1 + static_cast<int>(dice.Next(25))) =
              Cell{kGlyphs[dice.Next(8)], static_cast<std::uint8_t>(dice.Next(256))};
        break;
      case 2: {
        const std::uint32_t entry = dice.Next(64);
        const auto level = static_cast<std::uint8_t>(dice.Next(64));
        frame.dac[entry] = DacEntry{level, static_cast<std::uint8_t>(63 - level), level};
        break;
      }
      case 3: phases.blink_on = !phases.blink_on; break;
      case 4: phases.cursor_on = !phases.cursor_on; break;
      default:
        frame.cursor_shape = dice.Next(2) == 0 ? kHiddenCursorShape : kRestoredCursorShape;
        frame.cursor_column = 1 + static_cast<int>(dice.Next(80));
        frame.cursor_row = 1 + static_cast<int>(dice.Next(25));
        break;
    }
    const std::optional<CellArea> area = ChangedCellArea(drawn, drawn_phases, frame, phases);
    if (area) RasteriseArea(frame, phases.blink_on, phases.cursor_on, *area, picture);
    RasteriseFrame(frame, phases.blink_on, phases.cursor_on, whole);
    ASSERT_TRUE(picture == whole) << "step " << step;
  }
}

}  // namespace
}  // namespace ansicomic
