// The display's 70 Hz refresh as the real back ends use it, run over the whole show on the
// memory back end's virtual clock; and the estimate of a stop's length that the show's clock
// leaves out, and its running total.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "platform/shared/forwarding_platform.h"
#include "platform/shared/refresh_clock.h"
#include "platform/shared/stop_estimate.h"
#include "show/script.h"
#include "video/dac.h"

namespace ansicomic {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A back end that draws by the refresh schedule, as the terminal and the window do: presents
// only take the frame; waits draw at the refreshes that fall inside them.
class RefreshingDisplay final : public ForwardingPlatform {
 public:
  struct Presented {
    PlatformTime at;
    Frame frame;
  };
  struct Drawing {
    PlatformTime at;
    std::size_t present;  // index into presents
  };

  explicit RefreshingDisplay(MemoryPlatform& inner) : ForwardingPlatform(inner) {}

  void Present(const Frame& frame) override {
    Inner().Present(frame);
    if (presents.empty() || frame != presents.back().frame) {
      presents.push_back({Inner().Now(), frame});
      schedule_.Changed(Inner().Now());
    }
  }
  void WaitUntil(PlatformTime deadline, InputSink& input) override {
    DrawUntil(deadline, input);
    Inner().WaitUntil(deadline, input);
  }
  void WaitForInput(InputSink& input) override {
    DrawUntil(Inner().Now() + milliseconds(20), input);
    Inner().WaitForInput(input);
  }

  std::vector<Presented> presents;  // each change of frame
  std::vector<Drawing> drawings;

 private:
  void DrawUntil(PlatformTime deadline, InputSink& input) {
    while (schedule_.Pending() && schedule_.Due() <= deadline) {
      Inner().WaitUntil(schedule_.Due(), input);
      ASSERT_TRUE(schedule_.TakeDue(Inner().Now()));
      drawings.push_back({Inner().Now(), presents.size() - 1});
    }
  }

  RefreshSchedule schedule_;
};

class RefreshOverTheShow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MemoryPlatform memory;
    // Keys 1.5 s into each wait, so the pause prompts blink for a while.
    Autopilot autopilot({milliseconds(1500)}, {});
    autopilot.Attach(memory);
    display_ = new RefreshingDisplay(memory);
    ASSERT_EQ(PlayShow(*display_, BlankDisplay()), 0);
  }
  static void TearDownTestSuite() { delete display_; }
  static RefreshingDisplay* display_;
};
RefreshingDisplay* RefreshOverTheShow::display_ = nullptr;

TEST_F(RefreshOverTheShow, DrawsOnlyAtRefreshesAndAtMostOnceEach) {
  const auto& drawings = display_->drawings;
  ASSERT_GT(drawings.size(), 1000u);
  long long previous = -1;
  for (const auto& drawing : drawings) {
    const long long n = RefreshAtOrBefore(drawing.at);
    EXPECT_EQ(RefreshTime(n), drawing.at) << "a drawing between two refreshes";
    EXPECT_GT(n, previous) << "two drawings at one refresh, at " << drawing.at.count() << " us";
    previous = n;
  }
}

// The pause prompt changes colour every 10 ms; the display shows at most 70 of those changes a
// second, and still shows it blinking.
TEST_F(RefreshOverTheShow, APausePromptIsDrawnAtMost70TimesASecond) {
  const auto& drawings = display_->drawings;
  long long most = 0;
  std::size_t first = 0;
  for (std::size_t last = 0; last < drawings.size(); ++last) {
    while (drawings[last].at - drawings[first].at >= milliseconds(1000)) ++first;
    most = std::max(most, static_cast<long long>(last - first + 1));
  }
  EXPECT_LE(most, kRefreshHz);
  EXPECT_GE(most, 30) << "the prompt no longer blinks on the display";
}

// Every frame that stands for a refresh period or more (a typed character waits 30 ms) is shown
// within one refresh period of its present; shorter-lived ones (fade steps) may be skipped.
TEST_F(RefreshOverTheShow, EveryFrameThatStandsForARefreshIsShownWithinOne) {
  const auto& presents = display_->presents;
  const auto& drawings = display_->drawings;
  const PlatformTime period = RefreshTime(1);
  std::size_t next_drawing = 0;
  int long_lived = 0;
  for (std::size_t i = 0; i + 1 < presents.size(); ++i) {
    while (next_drawing < drawings.size() && drawings[next_drawing].present < i) ++next_drawing;
    if (presents[i + 1].at - presents[i].at < period) continue;
    ++long_lived;
    ASSERT_LT(next_drawing, drawings.size());
    EXPECT_EQ(drawings[next_drawing].present, i)
        << "the frame presented at " << presents[i].at.count() << " us was never shown";
    EXPECT_LE(drawings[next_drawing].at - presents[i].at, period)
        << "the frame presented at " << presents[i].at.count() << " us was shown late";
  }
  EXPECT_GT(long_lived, 2000);  // the typed characters among them
}

TEST(RefreshSchedule, AWakeUpLateDrawsOnceAndQueuesNothing) {
  RefreshSchedule schedule;
  schedule.Changed(milliseconds(1));
  EXPECT_EQ(schedule.Due(), RefreshTime(1));
  // Woken 100 ms late: one drawing now, and the next change waits for the next refresh.
  EXPECT_TRUE(schedule.TakeDue(milliseconds(101)));
  EXPECT_FALSE(schedule.TakeDue(milliseconds(101)));
  schedule.Changed(milliseconds(101));
  EXPECT_EQ(schedule.Due(), RefreshTime(RefreshAtOrBefore(milliseconds(101)) + 1));
  // A change exactly at a refresh not yet drawn is drawn at that refresh.
  schedule.Reset();
  schedule.Changed(RefreshTime(7));
  EXPECT_EQ(schedule.Due(), RefreshTime(7));
}

TEST(StopEstimate, TakesTheMiddleOfTheSleepInWhichTheStopBegan) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0{};
  struct Case {
    const char* what;
    milliseconds previous_wake, sleep_began, planned_wake, continued_at, stopped;
  };
  const Case cases[] = {
      // Asleep from 1000 to 1050 ms; continued at 11025: stopped somewhere in 1000-1050.
      {"in a whole slice", milliseconds(990), milliseconds(1000), milliseconds(1050),
       milliseconds(11025), milliseconds(10000)},
      // Continued before the planned wake: the stop lay between sleep and continue.
      {"continued early", milliseconds(990), milliseconds(1000), milliseconds(1050),
       milliseconds(1040), milliseconds(20)},
      // The deadline had passed: a sleep of no length.
      {"no sleep at all", milliseconds(990), milliseconds(1000), milliseconds(900),
       milliseconds(3000), milliseconds(2000)},
      // Continued before this sleep began: stopped at work after the previous wake-up.
      {"stopped at work", milliseconds(990), milliseconds(5000), milliseconds(5050),
       milliseconds(4990), milliseconds(4000)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeStopped(t0 + c.previous_wake, t0 + c.sleep_began, t0 + c.planned_wake,
                          t0 + c.continued_at),
              c.stopped)
        << c.what;
  }
}

// The running total over a run of wakes and clock readings, with the continue that each reading
// took in (if one had come). The reading at work after a stop outside any sleep must take the
// whole stop in at once: the console reads the clock there, and a stop taken in only at the next
// sleep would show first as time gone by and then be left out again.
TEST(StopAccount, TakesEachStopInOnceWhereverItLanded) {
  using Clock = std::chrono::steady_clock;
  using Ms = milliseconds;
  const Clock::time_point t0{};
  struct Reading {
    bool after_sleep;  // Woke after a sleep from sleep_began to planned_wake, else Working
    Ms sleep_began, planned_wake, now;
    std::optional<Ms> continued_at;
  };
  struct Case {
    const char* what;
    std::vector<Reading> readings;
    Ms stopped;
  };
  const Case cases[] = {
      {"stopped in a sleep from 1000 to 1050, continued at 4025",
       {{true, Ms(1000), Ms(1050), Ms(4026), Ms(4025)}},
       Ms(3000)},
      {"stopped at work after a reading at 1000; read again after the continue at 4000",
       {{false, {}, {}, Ms(1000), {}}, {false, {}, {}, Ms(4001), Ms(4000)}},
       Ms(3000)},
      {"the same stop seen again at the next wake is not taken a second time",
       {{false, {}, {}, Ms(1000), {}},
        {false, {}, {}, Ms(4001), Ms(4000)},
        {true, Ms(4002), Ms(4052), Ms(4052), {}}},
       Ms(3000)},
      {"stopped just after a reading at 1000 (continued later than it)",
       {{false, {}, {}, Ms(900), {}}, {false, {}, {}, Ms(1000), Ms(4000)}},
       Ms(3000)},
      {"stopped as the sleep returned, after the wake was read",
       {{true, Ms(1000), Ms(1050), Ms(1050), Ms(4050)}},
       Ms(3000)},
      {"stopped at work before the sleep began, taken in after it",
       {{false, {}, {}, Ms(990), {}}, {true, Ms(5000), Ms(5050), Ms(5001), Ms(3990)}},
       Ms(3000)},
  };
  for (const Case& c : cases) {
    StopAccount<Clock::time_point> account(t0);
    for (const Reading& r : c.readings) {
      const std::optional<Clock::time_point> continued_at =
          r.continued_at ? std::optional(t0 + *r.continued_at) : std::nullopt;
      if (r.after_sleep) {
        account.Woke(t0 + r.sleep_began, t0 + r.planned_wake, t0 + r.now, continued_at);
      } else {
        account.Working(t0 + r.now, continued_at);
      }
    }
    EXPECT_EQ(account.Total(), c.stopped) << c.what;
  }
}

}  // namespace
}  // namespace ansicomic
