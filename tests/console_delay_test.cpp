// Delay's deadlines on a back end that takes time to draw and wakes up late, as every real one
// does: the lateness must not add up over many delays.
#include <gtest/gtest.h>

#include "console/console.h"
#include "video/dac.h"

namespace ansicomic {
namespace {

using std::chrono::milliseconds;

// A virtual clock on which each present costs `draw` and each wait ends `late` after its
// deadline; `stall_at` holds the program up once by `stall` (a window being dragged).
class SlowPlatform final : public Platform {
 public:
  SlowPlatform(PlatformTime draw, PlatformTime late) : draw_(draw), late_(late) {}

  void StallOnce(PlatformTime at, PlatformTime stall) {
    stall_at_ = at;
    stall_ = stall;
  }
  void QueueKeyAfter(PlatformTime wait) { key_wait_ = wait; }

  void Present(const Frame&) override {
    now_ += draw_;
    if (stall_ > PlatformTime(0) && now_ >= stall_at_) {
      now_ += stall_;
      stall_ = PlatformTime(0);
    }
  }
  PlatformTime Now() override { return now_; }
  void WaitUntil(PlatformTime deadline, InputSink&) override {
    if (now_ < deadline) now_ = deadline + late_;
  }
  void WaitForInput(InputSink& input) override {
    now_ += key_wait_;
    input.PushKey(' ');
  }
  void PollInput(InputSink&) override {}
  void Tone(std::uint16_t) override {}
  void Silence() override {}
  void Beep() override {}

 private:
  PlatformTime now_{0};
  PlatformTime draw_;
  PlatformTime late_;
  PlatformTime stall_at_{0};
  PlatformTime stall_{0};
  PlatformTime key_wait_{0};
};

long long RunDelays(SlowPlatform& platform, int count, std::uint16_t ms) {
  ConsoleInit(platform, BlankDisplay());
  for (int i = 0; i < count; ++i) Delay(ms);
  return std::chrono::duration_cast<milliseconds>(platform.Now()).count();
}

TEST(ConsoleDelay, DrawingTimeAndLateWakeUpsDoNotAddUp) {
  // 3 ms of drawing and 1 ms of lateness fit inside each 10 ms step: 100 steps take 1 s.
  SlowPlatform platform(milliseconds(3), milliseconds(1));
  EXPECT_EQ(RunDelays(platform, 100, 10), 1000 + 1);
  EXPECT_EQ(DelaySum(), milliseconds(1000));
}

TEST(ConsoleDelay, AHoldUpIsNotCaughtUpByRushing) {
  // Five seconds lost once: the delays after it run at their own length again instead of
  // returning at once until the lost time is made up.
  SlowPlatform platform(milliseconds(0), milliseconds(0));
  platform.StallOnce(milliseconds(500), milliseconds(5000));
  EXPECT_EQ(RunDelays(platform, 100, 10), 5000 + 1000);
}

TEST(ConsoleDelay, TheDelayAfterAKeyWaitCountsFromTheKey) {
  SlowPlatform platform(milliseconds(0), milliseconds(0));
  platform.QueueKeyAfter(milliseconds(100));
  ConsoleInit(platform, BlankDisplay());
  Delay(50);
  EXPECT_EQ(ReadKey(), ' ');
  Delay(50);
  EXPECT_EQ(platform.Now(), milliseconds(50 + 100 + 50));
}

}  // namespace
}  // namespace ansicomic
