// The real `ansicomic` in a pseudo-terminal, stopped from outside with SIGSTOP (which it cannot
// see coming) and continued with SIGCONT, at each kind of moment of the show: the story must go
// on where it was, so the next pause prompt comes on time plus the time stopped.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/show_viewer.h"
#include "tests/show_timeline.h"

namespace ansicomic::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kStopped = 3s;
constexpr milliseconds kTolerance = 100ms;

long long MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<milliseconds>(to - from).count();
}

// The write calls that the process has made so far (from /proc); -1 if unknown.
long long WriteCalls(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string field; io >> field;) {
    long long value = 0;
    if (!(io >> value)) break;
    if (field == "syscw:") return value;
  }
  return -1;
}

struct StopCase {
  const char* name;
  // When to stop, on the show's timeline; none: once the first pause prompt shows.
  long long stop_at_ms;
  // Whether the terminal stops taking output first, so that the stop comes while a drawing
  // waits for the terminal to take it: the time stopped must not count twice, as a stop and as
  // the terminal standing still.
  bool output_held = false;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopFromOutside : public ::testing::TestWithParam<StopCase> {
 protected:
  // Stops the program, leaves it stopped for kStopped, continues it; returns how long it stood.
  static Clock::duration StopAndContinue(PtySession& session) {
    const Clock::time_point stopped_at = Clock::now();
    session.Signal(SIGSTOP);
    EXPECT_TRUE(session.PumpUntil([&] { return session.Stopped(); }, 2s));
    session.Pump(std::chrono::duration_cast<milliseconds>(stopped_at + kStopped - Clock::now()));
    const Clock::time_point continued_at = Clock::now();
    session.Signal(SIGCONT);
    return continued_at - stopped_at;
  }
};

TEST_P(StopFromOutside, TheNextPauseComesOnTimePlusTheTimeStopped) {
  PtyOptions options;
  options.argv = {ANSICOMIC_BINARY};
  options.environment = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
  PtySession session(options);
  // The show's clock starts as the program takes the screen.
  ASSERT_TRUE(session.PumpUntil([&] { return session.AlternateScreen(); }, 10s));
  const Clock::time_point start = Clock::now();
  const Timeline timeline = ExpectedTimeline();

  Clock::time_point reference = start;  // the moment the expected time counts from
  long long expected_ms = timeline.key_waits_ms[0];
  if (GetParam().stop_at_ms >= 0) {
    session.Pump(std::chrono::duration_cast<milliseconds>(
        start + milliseconds(GetParam().stop_at_ms) - Clock::now()));
    ASSERT_FALSE(PauseShowing(session));
    if (GetParam().output_held) {
      // Not reading the terminal now: the fade's pictures soon fill it.
      const Clock::time_point give_up = Clock::now() + 2s;
      // Seen full once is enough: the kernel may still move a little on to the reading side,
      // which the program then fills again.
      bool full = session.OutputFull();
      while (!full && Clock::now() < give_up) {
        std::this_thread::sleep_for(1ms);
        full = session.OutputFull();
      }
      ASSERT_TRUE(full) << "the fade never filled the terminal";
    }
    expected_ms += std::chrono::duration_cast<milliseconds>(StopAndContinue(session)).count();
  } else {
    // Stopped at the prompt, which then waits for a key: the next prompt counts from the key.
    ASSERT_TRUE(session.PumpUntil([&] { return PauseShowing(session); }, 90s));
    // The prompt changes colour every 10 ms; the terminal gets at most one picture per refresh
    // of the 70 Hz display, one write each, and still sees it blink.
    const long long writes_before = WriteCalls(session.ProgramPid());
    session.Pump(1000ms);
    const long long writes = WriteCalls(session.ProgramPid()) - writes_before;
    if (writes_before >= 0) {
      std::printf("%lld write calls in one second at the pause prompt\n", writes);
      EXPECT_LE(writes, 71) << "write calls in one second at the pause prompt";
      EXPECT_GE(writes, 20) << "write calls in one second at the pause prompt";
    }
    StopAndContinue(session);
    session.Pump(300ms);
    ASSERT_TRUE(PauseShowing(session));
    session.Type(" ");
    reference = Clock::now();
    ASSERT_TRUE(session.PumpUntil([&] { return !PauseShowing(session); }, 2s));
    expected_ms = timeline.key_waits_ms[1] - timeline.key_waits_ms[0];
  }
  ASSERT_TRUE(session.PumpUntil([&] { return PauseShowing(session); }, 120s))
      << session.ScreenText();
  const long long came_ms = MsBetween(reference, Clock::now());
  std::printf("the pause prompt came %+lld ms off its time\n", came_ms - expected_ms);
  EXPECT_LE(std::llabs(came_ms - expected_ms), kTolerance.count())
      << "the pause prompt came " << came_ms - expected_ms << " ms off its time";

  session.Type("\x03");
  EXPECT_TRUE(session.PumpUntil([&] { return session.Ended(); }, 10s));
  EXPECT_EQ(session.ExitCode(), 255);
}

// On the show's timeline: the logo page fades in from 2121 ms to 3131 ms and is held until
// 5131 ms; the first scene's picture is in place 2020 ms after the scene starts, then its text
// types, one character every 30 ms.
INSTANTIATE_TEST_SUITE_P(
    Moments, StopFromOutside,
    ::testing::Values(StopCase{"Fade", 2600}, StopCase{"FadeWithTheTerminalFull", 2200, true},
                      StopCase{"Hold", 3600},
                      StopCase{"Typing", ExpectedTimeline().scene_starts_ms[0] + 2020 + 700},
                      StopCase{"Pause", -1}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ansicomic::testing
