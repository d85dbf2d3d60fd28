// The show allocates nothing on the heap once it runs: every string, page and buffer has fixed
// storage.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "platform/memory/memory_platform.h"
#include "show/autopilot.h"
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

TEST(ShowMemory, TheCounterSeesAnAllocation) {
  volatile int* value = nullptr;
  EXPECT_EQ(CountAllocations([&] { value = new volatile int(1); }), 1);
  delete value;
}

}  // namespace
}  // namespace ansicomic::testing
