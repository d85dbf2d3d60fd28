// The terminal renderer allocates nothing per frame once its output buffer has grown to the
// largest frame.
#include <gtest/gtest.h>

#include <vector>

#include "allocation_counter.h"
#include "ansi/ansi.h"
#include "console/console.h"
#include "page_like_art.h"
#include "platform/memory/memory_platform.h"
#include "platform/terminal/renderer.h"
#include "show/pages.h"
#include "show/present.h"
#include "video/dac.h"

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
    EXPECT_EQ(CountAllocations(render_all), 0);
  }
}

TEST(TerminalRendererMemory, TheCounterSeesTheBufferGrow) {
  OutputBuffer out;
  EXPECT_EQ(CountAllocations([&] { out.Append("x"); }), 1);
}

}  // namespace
}  // namespace ansicomic::testing
