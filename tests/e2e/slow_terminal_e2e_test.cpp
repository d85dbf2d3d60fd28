// The real `ansicomic` in a pseudo-terminal that takes its output slowly, or stops taking it:
// a break still ends the show at once, an ending signal still ends it with the terminal given
// back, and a terminal that stops for a while holds the story up by that long instead of
// making it skip ahead.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/pty_session.h"
#include "tests/show_timeline.h"

namespace ansicomic::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

long long MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<milliseconds>(to - from).count();
}

PtyOptions ShowOptions() {
  PtyOptions options;
  options.argv = {ANSICOMIC_BINARY};
  // 24-bit colour: every step of a fade changes every colour, so the fades write a lot.
  options.environment = {{"TERM", "xterm-256color"},   {"COLORTERM", "truecolor"},
                         {"LC_ALL", "C.UTF-8"},        {"STY", std::nullopt},
                         {"TMUX", std::nullopt},       {"XTERM_VERSION", std::nullopt},
                         {"VTE_VERSION", std::nullopt}};
  return options;
}

// Back in the shell: modes as before, the normal screen, the cursor showing.
void ExpectTerminalRestored(const PtySession& session) {
  EXPECT_TRUE(SameModes(session.CurrentModes(), session.InitialModes()));
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
}

// The show's clock starts as the program takes the screen.
Clock::time_point WaitForStart(PtySession& session) {
  EXPECT_TRUE(session.PumpUntil([&] { return session.AlternateScreen(); }, 10s));
  return Clock::now();
}

void PumpUntilTime(PtySession& session, Clock::time_point until) {
  session.Pump(std::chrono::duration_cast<milliseconds>(until - Clock::now()));
}

// Until the terminal has no room left for the program's output, without reading it.
bool WaitUntilOutputFull(const PtySession& session) {
  const Clock::time_point give_up = Clock::now() + 5s;
  // Seen full once is enough: the kernel may still move a little on to the reading side, which
  // the program then fills again.
  bool full = session.OutputFull();
  while (!full && Clock::now() < give_up) {
    std::this_thread::sleep_for(5ms);
    full = session.OutputFull();
  }
  return full;
}

// After the end, what was left for the terminal to read, read now: the way back to the shell
// must be among it.
void ExpectRestoredOnceRead(PtySession& session) {
  session.ReadFreely();
  session.Pump(300ms);
  ExpectTerminalRestored(session);
}

struct BreakCase {
  const char* name;
  int reader_bytes_per_second;  // 0: the terminal takes nothing
  bool from_keyboard;           // Ctrl-C typed, or SIGINT sent from outside
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class SlowTerminalBreak : public ::testing::TestWithParam<BreakCase> {};

// Up to the first scene the terminal keeps up; from its start on it takes 200 bytes a second
// (or nothing), far less than the show writes, so a write would wait when the break comes in
// the middle of the typing. The break is due at the next character typed, 30 ms on; the
// program must end within half a second of it, with the terminal given back.
TEST_P(SlowTerminalBreak, DuringTypingEndsTheShowWithinHalfASecond) {
  PtySession session(ShowOptions());
  const Clock::time_point start = WaitForStart(session);
  const long long scene_ms = ExpectedTimeline().scene_starts_ms[0];
  PumpUntilTime(session, start + milliseconds(scene_ms));
  session.LimitReading(GetParam().reader_bytes_per_second);
  // The picture is in place 2020 ms into the scene, then its first lines type for 12 s. The
  // terminal's stop may have held the story up by as much as 3 s meanwhile.
  PumpUntilTime(session, start + milliseconds(scene_ms + 2020 + 3000 + 3000));
  ASSERT_FALSE(session.Ended()) << session.PipedOutput();
  // Full, but for the moments after the terminal has made room and before the program fills it.
  ASSERT_TRUE(WaitUntilOutputFull(session)) << "the terminal kept up: nothing would wait";

  const Clock::time_point break_at = Clock::now();
  if (GetParam().from_keyboard) {
    session.Type("\x03");
  } else {
    session.Signal(SIGINT);
  }
  ASSERT_TRUE(session.PumpUntil([&] { return session.Ended(); }, 10s)) << "no end in 10 s";
  const long long took_ms = MsBetween(break_at, session.EndedAt());
  std::printf("ended %lld ms after the break\n", took_ms);
  EXPECT_LE(took_ms, 500);
  EXPECT_EQ(session.ExitCode(), 255) << session.PipedOutput();
  ExpectRestoredOnceRead(session);
  EXPECT_EQ(session.RowText(1).substr(0, 3), "^C ");
}

INSTANTIATE_TEST_SUITE_P(Readers, SlowTerminalBreak,
                         ::testing::Values(BreakCase{"CtrlCAt200BytesASecond", 200, true},
                                           BreakCase{"SigIntAt200BytesASecond", 200, false},
                                           BreakCase{"CtrlCWhenNothingIsRead", 0, true}),
                         [](const auto& test) { return std::string(test.param.name); });

class StoppedTerminalSignal : public ::testing::TestWithParam<int> {};

// The terminal stops reading while the logo page is held, when the program writes nothing, and
// fills up to the last byte. An ending signal then ends the program within the second that
// giving the terminal back may take, and what gives it back arrives once the terminal reads.
TEST_P(StoppedTerminalSignal, EndsTheProgramWithinASecond) {
  PtySession session(ShowOptions());
  const Clock::time_point start = WaitForStart(session);
  PumpUntilTime(session, start + 3600ms);
  session.LimitReading(0);
  session.FillOutput();
  ASSERT_TRUE(session.OutputFull());

  const Clock::time_point signal_at = Clock::now();
  session.Signal(GetParam());
  ASSERT_TRUE(session.PumpUntil([&] { return session.Ended(); }, 10s)) << "no end in 10 s";
  const long long took_ms = MsBetween(signal_at, session.EndedAt());
  std::printf("ended %lld ms after the signal\n", took_ms);
  EXPECT_LE(took_ms, 1200);
  EXPECT_EQ(session.EndingSignal(), GetParam());
  ExpectRestoredOnceRead(session);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedTerminalSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// The terminal stops reading for 2 s in the logo page's fade-in, long enough to fill up. The
// show waits for it as for a pause, so the logo page still gets its whole fade and hold: the
// screen goes black at the end of the next fade-out about as much later as the terminal stood
// still, less the moments it took to fill.
TEST(StalledTerminal, HoldsTheStoryUpInsteadOfSkippingAhead) {
  PtySession session(ShowOptions());
  const Clock::time_point start = WaitForStart(session);
  PumpUntilTime(session, start + 2600ms);
  ASSERT_FALSE(session.LooksBlack()) << "the logo page is not fading in";
  session.LimitReading(0);
  const Clock::time_point stalled_at = Clock::now();
  ASSERT_TRUE(WaitUntilOutputFull(session)) << "the fade never filled the terminal";
  const long long full_after_ms = MsBetween(stalled_at, Clock::now());
  PumpUntilTime(session, stalled_at + 2s);
  session.ReadFreely();

  ASSERT_TRUE(session.PumpUntil([&] { return session.LooksBlack(); }, 15s));
  // Start-up 1111 ms, the logo's fade-out and fade-in 2020 ms, its hold 2000 ms and the next
  // page's fade-out 1010 ms, whose last steps are black.
  const long long late_ms = MsBetween(start, Clock::now()) - 6141;
  std::printf("the terminal was full %lld ms into the stall; black came %lld ms late\n",
              full_after_ms, late_ms);
  EXPECT_GE(late_ms, 2000 - full_after_ms - 500) << "the story skipped ahead";
  EXPECT_LE(late_ms, 2000 + 200);

  session.Type("\x03");
  ASSERT_TRUE(session.PumpUntil([&] { return session.Ended(); }, 10s));
  EXPECT_EQ(session.ExitCode(), 255);
}

}  // namespace
}  // namespace ansicomic::testing
