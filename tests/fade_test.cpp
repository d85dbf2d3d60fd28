// Palette fades, checked through the palettes the memory back end was shown: every fade step
// ends in a Delay, which presents, so each step is exactly one presented frame.
#include "video/fade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "console/console.h"
#include "console_fixture.h"
#include "frame_log.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

// component x level / 100, remainder dropped, at the levels that matter.
constexpr int kLevels[] = {100, 99, 98, 75, 50, 25, 2, 1, 0};
// The expected values are literals, with the remainder dropped rather than rounded: 63 at level 98
// is 6174 / 100, which gives 61, and 21 at level 99 is 2079 / 100, which gives 20.
struct LevelRow {
  std::uint8_t component;
  // Position i here belongs to kLevels[i]. A level added there needs a value in each row, and the
  // 9 has to change both here and in the loop of ExpectedAt.
  std::uint8_t at_level[9];  // in the order of kLevels
};
// TablePalette picks rows with % 4, so it relies on there being four of them. Component 1 is the
// sharpest check of truncation: it is already 0 at level 99.
constexpr LevelRow kLevelTable[] = {
    {63, {63, 62, 61, 47, 31, 15, 1, 0, 0}},
    {42, {42, 41, 41, 31, 21, 10, 0, 0, 0}},
    {21, {21, 20, 20, 15, 10, 5, 0, 0, 0}},
    {1, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// Only components and levels from the tables above can be looked up. Any other pair records a
// failure without stopping the test, and the 0 returned merely lets the caller finish its
// comparison.
std::uint8_t ExpectedAt(std::uint8_t component, int level) {
  for (const LevelRow& row : kLevelTable)
    if (row.component == component)
      for (int i = 0; i < 9; ++i)
        if (kLevels[i] == level) return row.at_level[i];
  ADD_FAILURE() << "no table value for " << int{component} << " at level " << level;
  return 0;
}

// All 256 entries built from the table's components, each entry a different mix of them.
DacPalette TablePalette() {
  DacPalette palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    // The index is read as base-4 digits, red from the lowest. Entry 27 is 3 + 2 x 4 + 1 x 16, so
    // it gets red 1 (row 3), green 21 (row 2) and blue 42 (row 1). The mixes repeat after 64
    // entries.
    palette[i] = DacEntry{kLevelTable[i % 4].component, kLevelTable[(i / 4) % 4].component,
                          kLevelTable[(i / 16) % 4].component};
  }
  return palette;
}

// Every entry of `shown` is TablePalette() at `level`.
::testing::AssertionResult ShowsTableAtLevel(const DacPalette& shown, int level) {
  const DacPalette base = TablePalette();
  for (std::size_t i = 0; i < 256; ++i) {
    const DacEntry expected{ExpectedAt(base[i].red, level), ExpectedAt(base[i].green, level),
                            ExpectedAt(base[i].blue, level)};
    if (shown[i] != expected) {
      return ::testing::AssertionFailure()
             << "entry " << i << " shows " << int{shown[i].red} << "," << int{shown[i].green} << ","
             << int{shown[i].blue} << ", expected " << int{expected.red} << ","
             << int{expected.green} << "," << int{expected.blue} << " (level " << level << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

class FadeTest : public ConsoleTest {
 protected:
  // The display starts with `dac`; the log sees every present from then on.
  void StartWith(const DacPalette& dac) {
    Frame display = BlankDisplay();
    display.dac = dac;
    Start(1, 1, display);
    // A test may call StartWith several times. Emptying the log after Start makes index 0 the
    // first present of the fade that follows.
    log_.Clear();
    log_.Attach(platform());
  }

  FrameLog log_;
};

TEST_F(FadeTest, FadeOutStepsShowTheLevelTable) {
  StartWith(TablePalette());
  FadeOut(100, 10);
  // A fade over 100 levels shows both ends, hence 101 frames: frame 0 is still at level 100, frame
  // 25 is at level 75 and frame 100 is at level 0.
  ASSERT_EQ(log_.size(), 101u);
  for (int level : kLevels)
    EXPECT_TRUE(ShowsTableAtLevel(log_[static_cast<std::size_t>(100 - level)].frame.dac, level));
}

TEST_F(FadeTest, FadeInStepsShowTheLevelTable) {
  // The display starts with a palette other than the one passed to FadeIn, so the frames can match
  // only if the colours come from the argument.
  StartWith(VgaTextPalette());
  FadeIn(100, 10, TablePalette());
  ASSERT_EQ(log_.size(), 101u);
  for (int level : kLevels)
    EXPECT_TRUE(ShowsTableAtLevel(log_[static_cast<std::size_t>(level)].frame.dac, level));
}

TEST_F(FadeTest, StepCountsDurationsAndFinalLevels) {
  const DacPalette table = TablePalette();
  struct Case {
    const char* call;
    std::function<void()> fade;
    const DacPalette* display;  // what the display holds before the call
    std::size_t steps;
    long long step_ms;
    // Must be one of kLevels, or ExpectedAt has no value for it.
    int final_level;  // of TablePalette()
  };
  const DacPalette vga = VgaTextPalette();
  const Case cases[] = {
      {"FadeOut(100, 10)", [] { FadeOut(100, 10); }, &table, 101, 10, 0},
      {"FadeOut(100, 20)", [] { FadeOut(100, 20); }, &table, 101, 20, 0},
      {"FadeIn(100, 10, p)", [&] { FadeIn(100, 10, table); }, &vga, 101, 10, 100},
      {"FadeIn(100, 1, p)", [&] { FadeIn(100, 1, table); }, &vga, 101, 1, 100},
      {"FadeOut(0, 7): one step at level 100", [] { FadeOut(0, 7); }, &table, 1, 7, 100},
      {"FadeIn(0, 7, p): one step, black", [&] { FadeIn(0, 7, table); }, &vga, 1, 7, 0},
      {"FadeOut(50, 3) ends at half", [] { FadeOut(50, 3); }, &table, 51, 3, 50},
      {"FadeIn(50, 3, p) ends at half", [&] { FadeIn(50, 3, table); }, &vga, 51, 3, 50},
      {"FadeOut(150, 1) is taken as 100", [] { FadeOut(150, 1); }, &table, 101, 1, 0},
      {"FadeIn(255, 1, p) is taken as 100", [&] { FadeIn(255, 1, table); }, &vga, 101, 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    StartWith(*c.display);
    c.fade();
    // The last step waits like the others. FadeOut(50, 3) presents its last frame at 150 ms, but
    // the clock ends at 51 x 3 = 153 ms.
    EXPECT_EQ(NowMs(), static_cast<long long>(c.steps) * c.step_ms);
    ASSERT_EQ(log_.size(), c.steps);
    for (std::size_t step = 0; step < c.steps; ++step)
      EXPECT_EQ(log_[step].at_ms, static_cast<long long>(step) * c.step_ms) << "step " << step;
    EXPECT_TRUE(ShowsTableAtLevel(log_[c.steps - 1].frame.dac, c.final_level));
    EXPECT_TRUE(ShowsTableAtLevel(ConsoleDisplay().dac, c.final_level)) << "read back";
  }
}

// The second fade scales what the display holds, not the palette from before the first: 63 becomes
// 31 at half, and 31 at level 50 becomes 15. Had it started from the original, its first frame
// would show 63 again.
TEST_F(FadeTest, FadeOutFromHalfBrightnessDimsFromThatHalf) {
  // component, at the start of the second fade-out (half), at its level 50 (a quarter).
  struct Case {
    std::uint8_t component, half, quarter;
  };
  constexpr Case kCases[] = {{63, 31, 15}, {42, 21, 10}, {21, 10, 5}, {1, 0, 0}};
  StartWith(TablePalette());
  FadeOut(50, 1);
  // Drops the first fade's 51 frames, so that index 0 below is the start of the second fade.
  log_.Clear();
  FadeOut(100, 1);
  ASSERT_EQ(log_.size(), 101u);
  const DacPalette base = TablePalette();
  for (std::size_t i = 0; i < 256; ++i) {
    for (const Case& c : kCases) {
      // Red alone is enough here, since it runs through all four table components.
      if (base[i].red != c.component) continue;
      EXPECT_EQ(log_[0].frame.dac[i].red, c.half) << "entry " << i;
      EXPECT_EQ(log_[50].frame.dac[i].red, c.quarter) << "entry " << i;
    }
  }
  EXPECT_TRUE(DacAllBlack(log_[100].frame.dac));
}

TEST_F(FadeTest, FadeOutThenFadeInRestoresAnyPaletteExactly) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(20260101);
  std::uniform_int_distribution<int> level(0, 63);
  DacPalette palette;
  for (DacEntry& entry : palette) {
    entry =
        DacEntry{static_cast<std::uint8_t>(level(random)), static_cast<std::uint8_t>(level(random)),
                 static_cast<std::uint8_t>(level(random))};
  }
  StartWith(palette);
  FadeOut(100, 2);
  EXPECT_TRUE(DacAllBlack(platform().LastFrame().dac));
  for (std::size_t i = 0; i < 256; ++i) {
    // Starting from 9 rather than 0 exposes a read that leaves its outputs unwritten, which would
    // otherwise pass for black.
    std::uint8_t r = 9, g = 9, b = 9;
    GetDacEntry(static_cast<std::uint8_t>(i), r, g, b);
    ASSERT_EQ((DacEntry{r, g, b}), DacEntry{}) << "entry " << i;
  }
  FadeIn(100, 2, palette);
  EXPECT_EQ(platform().LastFrame().dac, palette);
  for (std::size_t i = 0; i < 256; ++i) {
    std::uint8_t r = 0, g = 0, b = 0;
    GetDacEntry(static_cast<std::uint8_t>(i), r, g, b);
    ASSERT_EQ((DacEntry{r, g, b}), palette[i]) << "entry " << i;
  }
}

TEST_F(FadeTest, FadeOutOfABlackPaletteStaysBlackAndTakesAsLong) {
  StartWith(DacPalette{});
  FadeOut(100, 10);
  // A black palette gets no shortcut: 101 steps of 10 ms each.
  EXPECT_EQ(NowMs(), 1010);
  ASSERT_EQ(log_.size(), 101u);
  for (std::size_t step = 0; step < log_.size(); ++step)
    EXPECT_TRUE(DacAllBlack(log_[step].frame.dac)) << "step " << step;
}

TEST_F(FadeTest, KeysTypedDuringAFadeStayQueued) {
  StartWith(TablePalette());
  // The key arrives at 400 ms, during the first fade, and has to survive the second as well. Each
  // fade lasts 1010 ms, which gives the 2020 below.
  platform().ScheduleKey(std::chrono::milliseconds(400), 'k');
  FadeOut(100, 10);
  FadeIn(100, 10, TablePalette());
  EXPECT_EQ(NowMs(), 2020) << "the key must not cut a fade short";
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'k');
}

}  // namespace
}  // namespace ansicomic::testing
