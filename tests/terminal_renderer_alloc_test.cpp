// The terminal renderer allocates nothing per frame once its output buffer has grown to the
// largest frame: counted here by replacing the global allocation functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "ansi/ansi.h"
#include "console/console.h"
#include "page_like_art.h"
#include "platform/memory/memory_platform.h"
#include "platform/terminal/renderer.h"
#include "show/pages.h"
#include "show/present.h"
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

// Every frame the show presents while it puts a page up behind a fade.
std::vector<Frame> PageFrames() {
  SavedPalette = VgaTextPalette();
  std::vector<Frame> frames;
  MemoryPlatform platform;
  platform.OnPresent([&](const Frame& frame, MemoryPlatform&) { frames.push_back(frame); });
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  ShowPage(PageLikeArt(3).Page());
  return frames;
}

TEST(TerminalRendererMemory, FramesAfterTheFirstRepaintAllocateNothing) {
  const std::vector<Frame> frames = PageFrames();
  ASSERT_GT(frames.size(), 200u);
  for (ColourMode mode : {ColourMode::kTrueColour, ColourMode::kPalette256}) {
    TerminalRenderer renderer;
    OutputBuffer out;
    RenderOptions options;
    options.colour_mode = mode;
    options.terminal_columns = 120;
    options.terminal_rows = 40;
    auto render_all = [&] {
      renderer.Invalidate();
      for (const Frame& frame : frames) {
        out.Clear();
        options.blink_phase_on = !options.blink_phase_on;
        renderer.Render(frame, options, out);
      }
    };
    render_all();  // warm-up: the buffer grows to the largest frame
    g_allocations = 0;
    g_counting = true;
    render_all();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
  }
}

TEST(TerminalRendererMemory, TheCounterSeesTheBufferGrow) {
  OutputBuffer out;
  g_allocations = 0;
  g_counting = true;
  out.Append("x");
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 1);
}

}  // namespace
}  // namespace ansicomic::testing
