// The terminal's output side: the descriptor that never blocks, writes that take what fits, the
// test for standard error being the show's terminal, on real pseudo-terminals; and how long a
// terminal that stops taking output holds the story up.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/terminal/output_stall.h"
#include "platform/terminal/terminal_io.h"

namespace ansicomic::testing {
namespace {

using std::chrono::milliseconds;

// A pseudo-terminal in raw mode whose other side nobody reads.
class Pty {
 public:
  Pty() {
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave_, TCSANOW, &modes);
  }
  ~Pty() {
    close(master_);
    close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  int slave() const { return slave_; }
  int master() const { return master_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(TerminalOutput, WritesGoThroughADescriptorOfTheirOwnThatNeverWaits) {
  Pty pty;
  const int output = OpenTerminalForWriting(pty.slave());
  ASSERT_GE(output, 0);
  EXPECT_TRUE(SameTerminal(output, pty.slave()));
  EXPECT_NE(fcntl(output, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(pty.slave(), F_GETFL) & O_NONBLOCK, 0) << "the shared descriptor changed";

  // Far more than the terminal holds, written while nobody reads: part of it goes, and the
  // writes return instead of waiting.
  const std::string frame(1 << 20, 'x');
  std::size_t written = WriteWhatFits(output, frame);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, frame.size());
  // The kernel may still move a little along to the reader's side of the terminal, which frees
  // room; once it has, the writes take nothing.
  std::size_t more = 1;
  for (int i = 0; i < 100 && more > 0; ++i) {
    more = WriteWhatFits(output, frame);
    written += more;
  }
  EXPECT_EQ(more, 0u);
  EXPECT_LT(written, frame.size());

  close(pty.master());  // the window closes
  EXPECT_THROW(
      {
        for (int i = 0; i < 3; ++i) WriteWhatFits(output, frame);
      },
      TerminalLost);
  close(output);
}

TEST(TerminalOutput, TellsTheShowsTerminalFromAnythingElse) {
  Pty show;
  Pty other;
  const int copy = dup(show.slave());
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_TRUE(SameTerminal(copy, show.slave()));
  EXPECT_FALSE(SameTerminal(other.slave(), show.slave()));
  EXPECT_FALSE(SameTerminal(pipe_ends[1], show.slave()));
  EXPECT_FALSE(SameTerminal(-1, show.slave()));  // a closed standard error
  close(copy);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

// ---- How long a stalled terminal holds the story up -----------------------------------------

enum class What { kBlocked, kEnded, kBreak };

struct Event {
  long long at_ms;
  What what;
};

struct StallCase {
  const char* name;
  std::vector<Event> events;
  long long end_ms;
  long long held_ms;  // by end_ms
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class OutputStallHold : public ::testing::TestWithParam<StallCase> {};

// The events millisecond by millisecond; the show's clock, the running time less the hold,
// never goes back.
TEST_P(OutputStallHold, HoldsTheStoryUpByAStopOfATerminalThatKeptUp) {
  OutputStall stall;
  auto next = GetParam().events.begin();
  PlatformTime shown{0};
  for (long long ms = 0; ms <= GetParam().end_ms; ++ms) {
    const PlatformTime now = milliseconds(ms);
    for (; next != GetParam().events.end() && next->at_ms == ms; ++next) {
      switch (next->what) {
        case What::kBlocked: stall.Blocked(now); break;
        case What::kEnded: stall.Ended(now); break;
        case What::kBreak: stall.Release(now); break;
      }
    }
    const PlatformTime show_clock = now - stall.HeldUp(now);
    ASSERT_GE(show_clock, shown) << "the clock went back at " << ms << " ms";
    shown = show_clock;
  }
  EXPECT_EQ(stall.HeldUp(milliseconds(GetParam().end_ms)), milliseconds(GetParam().held_ms));
}

using W = What;
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputStallHold,
    ::testing::Values(
        // Less the 250 ms that the console's delays absorb.
        StallCase{"AStopAfterKeepingUp", {{2000, W::kBlocked}, {4000, W::kEnded}}, 5000, 1750},
        StallCase{"AStopGoingOn", {{2000, W::kBlocked}}, 3000, 750},
        StallCase{"AMomentFull", {{2000, W::kBlocked}, {2200, W::kEnded}}, 3000, 0},
        StallCase{"AtMostThreeSeconds", {{2000, W::kBlocked}, {12000, W::kEnded}}, 13000, 3000},
        // Full again as soon as it took some: slow, not stopped, so the story goes on.
        StallCase{"ASlowTerminal",
                  {{2000, W::kBlocked},
                   {4000, W::kEnded},
                   {4000, W::kBlocked},
                   {9000, W::kEnded},
                   {9500, W::kBlocked},
                   {12000, W::kEnded}},
                  13000,
                  1750},
        StallCase{
            "NothingKeptUpBeforeTheFirstSecond", {{500, W::kBlocked}, {3000, W::kEnded}}, 4000, 0},
        // Held up until the break and never again.
        StallCase{"ABreakLetsTheStoryGoOn",
                  {{2000, W::kBlocked},
                   {3000, W::kBreak},
                   {5000, W::kEnded},
                   {7000, W::kBlocked},
                   {9000, W::kEnded}},
                  10000,
                  750}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ansicomic::testing
