// The whole show on the memory back end under its virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ansi/ansi.h"
#include "console/console.h"
#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "show/dump.h"
#include "show/pages.h"
#include "show/script.h"
#include "show_timeline.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

// Plays the whole show on the memory back end, where time is virtual, so moments can be checked to
// the exact millisecond. An autopilot presses the keys and, at each key wait, hands control back
// to record the time and a dump of the screen. The tests compare these records with a computed
// timeline, with golden files or with an undisturbed run, and some schedule extra keys or a break
// first. Moments are virtual times in whole milliseconds.
long long Ms(PlatformTime time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}
PlatformTime AtMs(long long ms) { return std::chrono::milliseconds(ms); }

// The two vectors grow together, so the same index in both means the same key wait. The exit code
// starts at -1, so a 0 can only have come from the show.
struct ShowRun {
  int exit_code = -1;
  long long end_ms = 0;
  std::vector<long long> key_waits_ms;
  std::vector<std::string> snapshots;  // the dump at each key wait
  Frame last_frame;
};

// Runs the show with the autopilot; `prepare` may schedule extra input before it starts.
template <typename Prepare>
ShowRun RunWithAutopilot(long long key_delay_ms, Prepare prepare) {
  ShowRun run;
  MemoryPlatform platform;
  Autopilot autopilot({AtMs(key_delay_ms)}, [&](KeyWait, MemoryPlatform& p) {
    run.key_waits_ms.push_back(Ms(p.Now()));
    run.snapshots.push_back(DumpState(ConsoleDisplay(), DumpExtras::kShow));
  });
  autopilot.Attach(platform);
  // Extra input is scheduled at absolute virtual times, so it must be in place before PlayShow
  // starts moving the clock.
  prepare(platform);
  run.exit_code = PlayShow(platform, BlankDisplay());
  run.end_ms = Ms(platform.Now());
  run.last_frame = platform.LastFrame();
  return run;
}

ShowRun RunWithAutopilot(long long key_delay_ms = 0) {
  return RunWithAutopilot(key_delay_ms, [](MemoryPlatform&) {});
}

// Joins the cells in storage order with no line breaks, so a search can also match across the end
// of a row.
std::string ScreenText(const Frame& frame) {
  std::string text;
  for (const Cell& cell : frame.cells) text += static_cast<char>(cell.ch);
  return text;
}

TEST(ShowTimeline, KeyWaitsAndLengthFollowTheStatedDelays) {
  for (long long key_delay_ms : {0LL, 1500LL}) {
    SCOPED_TRACE("key delay " + std::to_string(key_delay_ms) + " ms");
    const Timeline expected = ExpectedTimeline(key_delay_ms);
    const ShowRun run = RunWithAutopilot(key_delay_ms);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.key_waits_ms, expected.key_waits_ms);
    EXPECT_EQ(run.end_ms, expected.total_ms);
  }
}

TEST(ShowEnd, LeavesAClearedScreenTheSavedPaletteAndAVisibleCursor) {
  const ShowRun run = RunWithAutopilot();
  ASSERT_EQ(run.exit_code, 0);
  // ASSERT stops at the first wrong cell; EXPECT would report each one.
  for (const Cell& cell : run.last_frame.cells) ASSERT_EQ(cell.ch, ' ');
  EXPECT_EQ(run.last_frame.dac, VgaTextPalette());
  EXPECT_EQ(run.last_frame.cursor_shape, kRestoredCursorShape);
  EXPECT_EQ(run.last_frame.cursor_column, 1);
  EXPECT_EQ(run.last_frame.cursor_row, 1);
}

TEST(ShowStart, KeepsAPaletteThatIsNotTheStandardOne) {
  MemoryPlatform platform;
  Autopilot autopilot({}, {});
  autopilot.Attach(platform);
  Frame display = BlankDisplay();
  // One colour for all entries cannot equal the standard palette, so a show that put that one back
  // at its end would fail here.
  for (DacEntry& entry : display.dac) entry = DacEntry{10, 20, 30};
  ASSERT_EQ(PlayShow(platform, display), 0);
  EXPECT_EQ(platform.LastFrame().dac, display.dac);
  EXPECT_EQ(SavedPalette, display.dac);
}

TEST(ShowStart, ACellColouredAtStartColoursTheFirstClearsOnly) {
  MemoryPlatform platform;
  Autopilot autopilot({}, {});
  std::vector<Frame> frames;  // the first frame of the logo page and of title card 1
  // These come to 2121 ms and 6141 ms.
  const long long logo_drawn = 1111 + 1010, card1_drawn = logo_drawn + 1010 + 2000 + 1010;
  autopilot.Attach(platform, [&](const Frame& frame, MemoryPlatform& p) {
    const long long now = Ms(p.Now());
    // The number of frames kept says which one is awaited: none yet, the first at or after 2121
    // ms; one, the first at or after 6141 ms. After that nothing more is stored.
    if ((frames.empty() && now >= logo_drawn) || (frames.size() == 1 && now >= card1_drawn))
      frames.push_back(frame);
  });
  Frame display = BlankDisplay();
  for (Cell& cell : display.cells) cell.attr = 0x9E;  // blinking yellow on blue
  ASSERT_EQ(PlayShow(platform, display), 0);
  ASSERT_EQ(frames.size(), 2u);
  // The logo's clear takes the blue background found at start; its characters are on black.
  EXPECT_EQ(frames[0].At(80, 25).attr, 0x1E);
  // The cell at the corner keeps the start attribute without its blink bit: 0x9E becomes 0x1E.
  EXPECT_EQ(frames[0].At(28, 22).attr, 0x0F);
  // The mask 0x70 keeps only the background bits: a leftover 0x1E would give 0x10 and fail, while
  // the text colour is free.
  for (const Cell& cell : frames[1].cells) ASSERT_EQ(cell.attr & 0x70, 0) << "black from card 1 on";
}

// Files are numbered from 1, so snapshot 0 belongs to show-wait-1.txt.
std::string GoldenPath(std::size_t n) {
  return std::string(ANSICOMIC_TESTS_DIR) + "/golden/show-wait-" + std::to_string(n) + ".txt";
}

// Set ANSICOMIC_UPDATE_GOLDEN=1 to rewrite the files after a deliberate change to the content.
TEST(ShowGolden, ScreensAtEveryKeyWaitMatchTheGoldenFiles) {
  const ShowRun run = RunWithAutopilot();
  // Checked before the update branch, so a run with a wait missing or added rewrites no file.
  ASSERT_EQ(run.snapshots.size(), 7u);
  // Only the variable's presence counts: setting it to 0 also rewrites the files.
  const bool update = std::getenv("ANSICOMIC_UPDATE_GOLDEN") != nullptr;
  for (std::size_t i = 0; i < run.snapshots.size(); ++i) {
    SCOPED_TRACE(GoldenPath(i + 1));
    if (update) {
      // Binary mode here and in the read below keeps line ends byte for byte. An updating run
      // compares nothing.
      std::ofstream(GoldenPath(i + 1), std::ios::binary) << run.snapshots[i];
      continue;
    }
    std::ifstream file(GoldenPath(i + 1), std::ios::binary);
    ASSERT_TRUE(file) << "missing golden file";
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(run.snapshots[i], golden.str());
  }
}

TEST(ShowKeys, KeysPressedOutsideAPauseNeverEndOne) {
  const ShowRun baseline = RunWithAutopilot();
  ASSERT_EQ(baseline.key_waits_ms.size(), 7u);
  const std::vector<long long>& waits = baseline.key_waits_ms;
  struct Case {
    const char* when;
    long long at_ms;
  };
  // The offsets add up typed characters at 30 ms and booms at 4020 ms. After the third wait, 20 +
  // 33 * 30 puts the first boom at 1010 ms, so 1500 falls inside it. It ends at 5030, 65
  // characters more lead to 6980, and 1000 into the second boom is 7980. Both booms are over at
  // 11000.
  const Case cases[] = {
      {"during the title sequence", 3000},
      {"while the first picture fades in", waits[0] - 6500},
      {"while scene 1 types", waits[0] - 100},
      {"between two pauses, while a line types", waits[1] - 300},
      {"during the first boom of scene 2", waits[2] + 1500},
      {"during the second boom", waits[2] + 20 + 33 * 30 + 65 * 30 + 4020 + 1000},
      {"while scene 3's picture changes", waits[2] + 20 + 98 * 30 + 8040 + 1000},
      {"during the boom after scene 3", waits[3] + 500},
      {"while the last line of scene 4 types", waits[4] + 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const ShowRun run = RunWithAutopilot(0, [&](MemoryPlatform& platform) {
      platform.ScheduleKey(AtMs(c.at_ms), 'x');
      // An extended key is read as two codes, and the scan code left behind would count as a key
      // of its own at the next pause.
      platform.ScheduleExtendedKey(AtMs(c.at_ms + 1), 72);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.key_waits_ms, baseline.key_waits_ms);
    EXPECT_EQ(run.end_ms, baseline.end_ms);
  }
}

TEST(ShowKeys, KeyPressedWhileTheFinalPictureIsDrawnEndsTheWaitAtOnce) {
  const Timeline expected = ExpectedTimeline();
  const long long final_wait = expected.key_waits_ms[5];
  ShowRun run;
  MemoryPlatform platform;
  // Turns true if the show asks for a key at the final picture and none is queued, which would
  // mean the early key was lost.
  bool read_key_starved = false;
  Autopilot autopilot(
      {}, [&](KeyWait wait, MemoryPlatform&) { read_key_starved |= wait == KeyWait::kReadKey; });
  autopilot.Attach(platform);
  platform.ScheduleKey(AtMs(final_wait - 500), 'k');  // during the final picture's fade-in
  EXPECT_EQ(PlayShow(platform, BlankDisplay()), 0);
  EXPECT_FALSE(read_key_starved);
  EXPECT_EQ(Ms(platform.Now()), expected.total_ms);
}

TEST(ShowKeys, ExtendedKeyAtTheFinalPictureLeavesItsScanCodeToTheClosingPause) {
  MemoryPlatform platform;
  std::vector<long long> pause_moments;
  platform.OnPresent([&](const Frame& frame, MemoryPlatform& p) {
    // The prompt is presented again and again as it blinks; the queue checks keep one pause from
    // being recorded and answered twice.
    if (Autopilot::PauseShowing(frame) && !KeyQueued() && !p.InputDueBy(p.Now())) {
      pause_moments.push_back(Ms(p.Now()));
      p.PressKey(' ');
    }
  });
  // The final picture shows no pause prompt, so the hook above stays silent there and the extended
  // key comes from here.
  platform.OnStarved([](MemoryPlatform& p) { p.ScheduleExtendedKey(p.Now(), 80); });
  EXPECT_EQ(PlayShow(platform, BlankDisplay()), 0);
  const Timeline expected = ExpectedTimeline();
  // Had the scan code ended the closing pause, it would have ended without a key press of ours.
  ASSERT_EQ(pause_moments.size(), 6u);
  EXPECT_EQ(pause_moments.back(), expected.key_waits_ms.back());
  EXPECT_EQ(Ms(platform.Now()), expected.total_ms);
}

TEST(ShowBreak, EndsTheShowWithExitCode255AndCaretC) {
  // Keys come 1500 ms into each wait, which leaves room for breaks 700 and 800 ms into one.
  const Timeline expected = ExpectedTimeline(1500);
  struct Case {
    const char* when;
    long long break_ms;
    long long exit_ms;  // the next text output or key read
  };
  const long long logo_drawn = 1111 + 1010;
  // A break during a fade is noticed only at the next text output: one at 500 ms ends the show at
  // 2121, one at 2421 ends it at 6141. In a key wait it takes effect at once.
  const Case cases[] = {
      {"in the start-up fade", 500, logo_drawn},
      {"while the logo fades in", logo_drawn + 300, 1111 + 2020 + 2000 + 1010},
      {"during a pause", expected.key_waits_ms[0] + 700, expected.key_waits_ms[0] + 700},
      {"at the final picture", expected.key_waits_ms[5] + 800, expected.key_waits_ms[5] + 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const ShowRun run = RunWithAutopilot(
        1500, [&](MemoryPlatform& platform) { platform.ScheduleBreak(AtMs(c.break_ms)); });
    EXPECT_EQ(run.exit_code, kBreakExitCode);
    EXPECT_EQ(run.end_ms, c.exit_ms);
    EXPECT_NE(ScreenText(run.last_frame).find("^C"), std::string::npos);
    EXPECT_FALSE(run.last_frame.cursor_shape.Visible()) << "the shutdown steps must not run";
  }
}

}  // namespace
}  // namespace ansicomic::testing
