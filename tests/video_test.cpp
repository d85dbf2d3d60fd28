// The DAC, the cursor shape and the colour pipeline, seen through the frames the memory back end
// is shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console_fixture.h"
#include "vga/colour.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

using DacTest = ConsoleTest;

// What the display was shown at the next present (every wait presents first).
const Frame& PresentedNow(MemoryPlatform& platform) {
  // A wait of zero is enough to make the console present, so the frame read next includes what the
  // test has just written. The result is a reference into the platform, so a test that compares
  // two presents has to copy the first.
  Delay(0);
  return platform.LastFrame();
}

// The three components are derived differently so that a mix-up between them shows: red rises,
// green falls as 63 - level, and blue is shifted by the index. Index 1 at level 0 writes (0, 63,
// 1). Red and green can never be equal, since their sum is the odd number 63.
TEST_F(DacTest, EntryReadsBackAsWrittenForEveryIndexAndLevel) {
  for (int index = 0; index < 256; ++index) {
    for (int level = 0; level < 64; ++level) {
      const auto i = static_cast<std::uint8_t>(index);
      const auto red = static_cast<std::uint8_t>(level);
      const auto green = static_cast<std::uint8_t>(63 - level);
      const auto blue = static_cast<std::uint8_t>((level + index) % 64);
      SetDacEntry(i, red, green, blue);
      // 99 lies outside the 0 to 63 range of a component, so a read that left one of these
      // untouched could not pass for a right answer.
      std::uint8_t r = 99, g = 99, b = 99;
      GetDacEntry(i, r, g, b);
      // An assertion that stops the test, because one broken rule could otherwise report up to
      // 16384 failures.
      ASSERT_EQ((DacEntry{r, g, b}), (DacEntry{red, green, blue}))
          << "entry " << index << " level " << level;
    }
  }
}

TEST_F(DacTest, WriteOfOneEntryLeavesTheOthers) {
  // A copy of the palette, taken before the write, so that the other 255 entries have something
  // unchanged to be compared with.
  const DacPalette before = ConsoleDisplay().dac;
  SetDacEntry(20, 1, 2, 3);
  const Frame& shown = PresentedNow(platform());
  // The comparison uses the presented frame instead of GetDacEntry, so it also shows that the
  // write reaches the display.
  for (std::size_t i = 0; i < 256; ++i) {
    const DacEntry expected = i == 20 ? DacEntry{1, 2, 3} : before[i];
    ASSERT_EQ(shown.dac[i], expected) << "entry " << i;
  }
}

TEST_F(DacTest, ComponentsAbove63KeepTheirLowSixBits) {
  struct Case {
    std::uint8_t written;
    std::uint8_t kept;
  };
  // The kept value is the written one modulo 64: 100 is 64 + 36 and keeps 36, 200 is 3 * 64 + 8
  // and keeps 8. Both sides of the wraps at 64 and 128 are here, and so is the largest byte.
  const Case cases[] = {{64, 0}, {65, 1}, {100, 36}, {127, 63}, {128, 0}, {200, 8}, {255, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE("component " + std::to_string(c.written));
    SetDacEntry(9, c.written, 5, c.written);
    std::uint8_t r = 0, g = 0, b = 0;
    GetDacEntry(9, r, g, b);
    // Green is in range and must come back as 5. It also proves that the read stored something,
    // since for 64 and 128 the expected red and blue equal the zeros the variables started with.
    EXPECT_EQ((DacEntry{r, g, b}), (DacEntry{c.kept, 5, c.kept}));
  }
}

TEST(VgaTextPalette, FollowsTheEgaRuleBelow64AndIsBlackAbove) {
  struct Case {
    int index;
    DacEntry entry;
    const char* name;
  };
  // Bits 0, 1 and 2 of the index add 42 to blue, green and red, and bits 3, 4 and 5 add 21 to the
  // same components. Index 20 is 16 + 4, which gives green 21 and red 42, hence brown; index 38 is
  // 32 + 4 + 2, which gives red 21 + 42 = 63 and green 42.
  const Case cases[] = {
      {0, {0, 0, 0}, "black"},
      {1, {0, 0, 42}, "blue"},
      {2, {0, 42, 0}, "green"},
      {3, {0, 42, 42}, "cyan"},
      {4, {42, 0, 0}, "red"},
      {5, {42, 0, 42}, "magenta"},
      {6, {42, 42, 0}, "dark yellow"},
      {7, {42, 42, 42}, "light grey"},
      {8, {0, 0, 21}, "secondary blue"},
      {16, {0, 21, 0}, "secondary green"},
      {20, {42, 21, 0}, "brown"},
      {32, {21, 0, 0}, "secondary red"},
      {38, {63, 42, 0}, "r+R+G"},
      {56, {21, 21, 21}, "dark grey"},
      {57, {21, 21, 63}, "light blue"},
      {58, {21, 63, 21}, "light green"},
      {59, {21, 63, 63}, "light cyan"},
      {60, {63, 21, 21}, "light red"},
      {61, {63, 21, 63}, "light magenta"},
      {62, {63, 63, 21}, "yellow"},
      {63, {63, 63, 63}, "white"},
  };
  const DacPalette palette = VgaTextPalette();
  for (const Case& c : cases)
    EXPECT_EQ(palette[static_cast<std::size_t>(c.index)], c.entry) << c.index << " " << c.name;
  // The EGA rule has six bits and so ends at 63; a value-initialised DacEntry is black.
  for (std::size_t i = 64; i < 256; ++i) EXPECT_EQ(palette[i], DacEntry{}) << "entry " << i;
}

TEST_F(DacTest, FreshDisplayIsShownThroughTheVgaPalette) {
  EXPECT_EQ(PresentedNow(platform()).dac, VgaTextPalette());
}

// Colour number -> the only DAC entry whose change shows on a cell of that colour.
constexpr std::uint8_t kEntryOfColour[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                             56, 57, 58, 59, 60, 61, 62, 63};

TEST(DacIndexForColour, UsesTheAttributeControllersStandardMapping) {
  // Colours 0 to 7 map to their own number except 6, which goes to entry 20, and colours 8 to 15
  // go to entries 56 to 63.
  for (std::uint8_t colour = 0; colour < 16; ++colour)
    EXPECT_EQ(DacIndexForColour(colour), kEntryOfColour[colour]) << "colour " << int{colour};
}

TEST(ComposeCell, ShowsEachColourThroughItsOneDacEntry) {
  const Rgb8 kLit{255, 255, 255};
  for (std::uint8_t colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE("colour " + std::to_string(colour));
    // One entry at a time is white in a palette that is otherwise black. The cell must be lit for
    // its own entry and dark for the other 255, so both a wrong entry and a second one would be
    // caught.
    for (std::size_t index = 0; index < 256; ++index) {
      DacPalette dac{};
      dac[index] = DacEntry{63, 63, 63};
      const bool lit = index == kEntryOfColour[colour];
      const Cell foreground{'A', colour};
      EXPECT_EQ(ComposeCell(foreground, dac, true).foreground == kLit, lit) << "entry " << index;
      // The background has three bits of the attribute, and bit 7 above them is the blink flag.
      // Colour 8 shifted into place would be 0x80, a blinking cell on background 0, so the
      // backgrounds stop at 7.
      if (colour < 8) {
        const Cell background{'A', static_cast<std::uint8_t>(colour << 4)};
        EXPECT_EQ(ComposeCell(background, dac, true).background == kLit, lit) << "entry " << index;
      }
    }
  }
}

TEST(ComposeCell, ExpandsTheSixBitComponentsOfTheEntry) {
  DacPalette dac{};
  // Attribute 0x16 has foreground 6, which shows through entry 20, and background 1, which shows
  // through entry 1. The scale is 255/63: 21 becomes 85, 42 becomes 170, and 32, exactly 129.5,
  // becomes 130.
  dac[20] = DacEntry{63, 21, 1};
  dac[1] = DacEntry{0, 42, 32};
  const CellColours colours = ComposeCell(Cell{'x', 0x16}, dac, true);  // brown on blue
  EXPECT_EQ(colours.foreground, (Rgb8{255, 85, 4}));
  EXPECT_EQ(colours.background, (Rgb8{0, 170, 130}));
}

TEST_F(DacTest, WriteToAnEntryRecoloursEveryCellThatUsesIt) {
  // Brown (entry 20) as the foreground of some cells and, through colour 6, the background of
  // others; every other cell uses other entries.
  ConsoleDisplay().At(1, 1) = Cell{'a', 0x06};
  // 0x86 is brown on black with the blink bit set, in the last cell of the screen. The next two
  // cells are 0x61, blue on brown, and 0x1E, yellow on blue, which uses no brown and must keep its
  // colours.
  ConsoleDisplay().At(80, 25) = Cell{'b', 0x86};
  ConsoleDisplay().At(40, 12) = Cell{'c', 0x61};
  ConsoleDisplay().At(41, 12) = Cell{'d', 0x1E};
  // Both frames are copies, so the second present cannot alter the one taken before the write.
  const Frame before = PresentedNow(platform());
  SetDacEntry(20, 10, 20, 30);
  const Frame after = PresentedNow(platform());
  // The loop below composes the cells of the later frame under both palettes, which is a fair
  // comparison only if the cells are the same in both.
  ASSERT_TRUE(after.cells == before.cells) << "a DAC write must not touch the cells";
  const Rgb8 kNewBrown = ToRgb8(DacEntry{10, 20, 30});
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = after.At(column, row);
      // The blink phase is on for both palettes; in the off phase the blinking cell would show its
      // background colour as foreground and hide the change.
      const CellColours old_colours = ComposeCell(cell, before.dac, true);
      const CellColours new_colours = ComposeCell(cell, after.dac, true);
      // The mask 7 drops the blink bit, so that 0x86 counts as background 0 and not 8.
      const bool brown_fg = (cell.attr & 15) == 6, brown_bg = ((cell.attr >> 4) & 7) == 6;
      EXPECT_EQ(new_colours.foreground, brown_fg ? kNewBrown : old_colours.foreground)
          << column << "," << row;
      EXPECT_EQ(new_colours.background, brown_bg ? kNewBrown : old_colours.background)
          << column << "," << row;
    }
  }
}

TEST(ComposeCell, BlinkingCellShowsItsGlyphOnlyInTheOnPhase) {
  const DacPalette dac = VgaTextPalette();
  const Rgb8 kYellow{255, 255, 85}, kBlue{0, 0, 170};
  struct Case {
    std::uint8_t attr;
    bool phase_on;
    bool glyph_visible;
    Rgb8 foreground;
  };
  // 0x9E is the blink bit, background 1 and foreground 14. Foreground 14 goes through entry 62,
  // (63, 63, 21), and so gives (255, 255, 85); entry 1 gives (0, 0, 170).
  const Case cases[] = {
      {0x9E, true, true, kYellow},  // blinking yellow on blue, on phase
      {0x9E, false, false, kBlue},  // off phase: the glyph takes the background colour
      {0x1E, true, true, kYellow},  // not blinking: the phase does not matter
      {0x1E, false, true, kYellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("attr " + std::to_string(c.attr) + (c.phase_on ? " on" : " off"));
    const CellColours colours = ComposeCell(Cell{'*', c.attr}, dac, c.phase_on);
    EXPECT_EQ(colours.glyph_visible, c.glyph_visible);
    EXPECT_EQ(colours.foreground, c.foreground);
    EXPECT_EQ(colours.background, kBlue);
  }
}

TEST(BlinkPhaseOn, Alternates16FramesOf70HzOnAndOff) {
  struct Case {
    long long time_us;
    bool on;
  };
  // Sixteen frames at 70 Hz last 16,000,000 / 70 microseconds, cut to 228571. Even phases are on
  // and odd ones off, so the times stand on both sides of the first two flips. 1,000,000 falls in
  // phase 4, which is on.
  const Case cases[] = {{0, true},       {228570, true},   {228571, false},
                        {457141, false}, {457142, true},   {685713, false},
                        {1000000, true}, {10000000, false}};  // 10 s: phase 43
  for (const Case& c : cases) EXPECT_EQ(BlinkPhaseOn(c.time_us), c.on) << c.time_us << " us";
}

TEST(Expand6To8, MapsAll64LevelsFromBlackToFullRisingEvenly) {
  EXPECT_EQ(Expand6To8(0), 0);
  EXPECT_EQ(Expand6To8(63), 255);
  EXPECT_EQ(Expand6To8(21), 85);
  EXPECT_EQ(Expand6To8(42), 170);
  // Starts at 1 because each level is compared with the one below it. Strict rising also keeps the
  // 64 levels distinct after expansion.
  for (int level = 1; level < 64; ++level) {
    const int value = Expand6To8(static_cast<std::uint8_t>(level));
    const int below = Expand6To8(static_cast<std::uint8_t>(level - 1));
    EXPECT_GT(value, below) << "level " << level;
    // Within one of the exact scale 255/63.
    EXPECT_LE(std::abs(value * 63 - level * 255), 63) << "level " << level;
  }
}

TEST_F(DacTest, CursorShapesAreShownAsStated) {
  struct Step {
    void (*operation)();
    const char* name;
    CursorShape shape;
    bool visible;
  };
  // Hidden twice stays hidden (no nesting), one restore shows it, a second restore keeps it.
  const Step steps[] = {
      {RestoreCursor, "restore without an earlier hide", {0x05, 0x06}, true},
      {HideCursor, "hide", {0x26, 0x07}, false},
      {HideCursor, "hide again", {0x26, 0x07}, false},
      {RestoreCursor, "restore once", {0x05, 0x06}, true},
      {RestoreCursor, "restore again", {0x05, 0x06}, true},
  };
  // The steps run in order on one console and each starts from the cursor the previous one left,
  // so reordering them changes what is tested. In the hidden shape, 0x26 carries the VGA's
  // cursor-off bit, 0x20.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.operation();
    const CursorShape shown = PresentedNow(platform()).cursor_shape;
    EXPECT_EQ(shown, step.shape);
    EXPECT_EQ(shown.Visible(), step.visible);
  }
  EXPECT_EQ(kRestoredCursorShape.FirstScanLine(), 5);
  EXPECT_EQ(kRestoredCursorShape.LastScanLine(), 6);
}

}  // namespace
}  // namespace ansicomic::testing
