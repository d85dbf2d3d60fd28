// Delay against a clock that, like a real one, wakes late: lateness up to a delay's length is
// made up by the next delay, so a run of delays takes the sum of their lengths; lateness beyond
// that, and a wait for a key, start the next delay afresh from now.
#include <gtest/gtest.h>

#include "console/console.h"
#include "video/dac.h"

namespace ansicomic {
namespace {

using std::chrono::milliseconds;

// A virtual clock whose waits overrun their deadline by a set lateness; a key arrives after a
// set time of waiting for one.
class LatePlatform final : public Platform {
 public:
  PlatformTime lateness{0};
  PlatformTime key_after{0};

  void Present(const Frame&) override {}
  PlatformTime Now() override { return now; }
  void WaitUntil(PlatformTime deadline, InputSink&) override {
    now = std::max(now, deadline + lateness);
  }
  void WaitForInput(InputSink& input) override {
    now += key_after;
    input.PushKey(' ');
  }
  void PollInput(InputSink&) override {}
  void Tone(std::uint16_t) override {}
  void Silence() override {}
  void Beep() override {}

  PlatformTime now{0};
};

struct LatenessCase {
  const char* name;
  milliseconds lateness;
  milliseconds expected_end;  // after 100 delays of 10 ms
};

void PrintTo(const LatenessCase& c, std::ostream* os) { *os << c.name; }

class ConsoleDelayLateness : public ::testing::TestWithParam<LatenessCase> {};

TEST_P(ConsoleDelayLateness, RunOfDelaysTakesTheirSum) {
  LatePlatform platform;
  platform.lateness = GetParam().lateness;
  ConsoleInit(platform, BlankDisplay());
  for (int i = 0; i < 100; ++i) Delay(10);
  EXPECT_EQ(platform.now, GetParam().expected_end);
  EXPECT_EQ(DelaySum(), milliseconds(1000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleDelayLateness,
    ::testing::Values(LatenessCase{"OnTime", milliseconds(0), milliseconds(1000)},
                      // Only the last delay's lateness remains.
                      LatenessCase{"LateByLessThanADelay", milliseconds(3), milliseconds(1003)},
                      // Each delay's lateness is past what the next can absorb: all add up.
                      LatenessCase{"LateByADelayOrMore", milliseconds(10), milliseconds(2000)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleDelay, AfterAKeyWaitTheNextDelayCountsFromNow) {
  LatePlatform platform;
  platform.key_after = milliseconds(4);  // shorter than the delay that follows
  ConsoleInit(platform, BlankDisplay());
  Delay(10);
  EXPECT_EQ(ReadKey(), ' ');
  EXPECT_EQ(platform.now, milliseconds(14));
  Delay(10);
  EXPECT_EQ(platform.now, milliseconds(24));
}

}  // namespace
}  // namespace ansicomic
