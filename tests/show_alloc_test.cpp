// The show allocates nothing on the heap once it runs: every string, page and buffer has fixed
// storage. Counted here by replacing the global allocation functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/memory/memory_platform.h"
#include "show/autopilot.h"
#include "show/script.h"
#include "video/dac.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ansicomic::testing {
namespace {

TEST(ShowMemory, TheWholeShowAllocatesNothing) {
  MemoryPlatform platform;
  Autopilot autopilot({std::chrono::milliseconds(700)}, {});
  autopilot.Attach(platform);
  const Frame display = BlankDisplay();
  g_allocations = 0;
  g_counting = true;
  const int code = PlayShow(platform, display);
  g_counting = false;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_allocations.load(), 0);
}

TEST(ShowMemory, TheCounterSeesAnAllocation) {
  g_allocations = 0;
  g_counting = true;
  auto* value = new volatile int(1);
  g_counting = false;
  delete value;
  EXPECT_EQ(g_allocations.load(), 1);
}

}  // namespace
}  // namespace ansicomic::testing
