// The show allocates nothing on the heap once it runs: every string, page and buffer has fixed
// storage.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "show/script.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

TEST(ShowMemory, TheWholeShowAllocatesNothing) {
  MemoryPlatform platform;
  Autopilot autopilot({std::chrono::milliseconds(700)}, {});
  autopilot.Attach(platform);
  const Frame display = BlankDisplay();
  int code = -1;
  EXPECT_EQ(CountAllocations([&] { code = PlayShow(platform, display); }), 0);
  EXPECT_EQ(code, 0);
}

// Counts what it is told in fixed storage, so that any allocation counted is the show's.
class CountingListener final : public StoryListener {
 public:
  void Shown(const StoryEvent& event) override {
    ++shown;
    text_bytes += event.text.size();
  }
  void Left(const StoryEvent& /*event*/) override { ++left; }
  int shown = 0, left = 0;
  std::size_t text_bytes = 0;
};

TEST(ShowMemory, TellingTheStoryAllocatesNothingEither) {
  MemoryPlatform platform;
  Autopilot autopilot({std::chrono::milliseconds(700)}, {});
  autopilot.Attach(platform);
  const Frame display = BlankDisplay();
  CountingListener story;
  int code = -1;
  EXPECT_EQ(CountAllocations([&] { code = PlayShowWithStory(platform, display, story); }), 0);
  EXPECT_EQ(code, 0);
  EXPECT_GT(story.shown, 40);
  EXPECT_GT(story.text_bytes, 1000u);
  EXPECT_EQ(story.left, story.shown);
}

TEST(ShowMemory, TheCounterSeesAnAllocation) {
  volatile int* value = nullptr;
  EXPECT_EQ(CountAllocations([&] { value = new volatile int(1); }), 1);
  delete value;
}

}  // namespace
}  // namespace ansicomic::testing
