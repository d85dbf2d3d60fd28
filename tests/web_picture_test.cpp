// The web page's picture: when the canvas must be drawn again, and the bytes it gets.
#include <gtest/gtest.h>

#include <vector>

#include "pixels/rasteriser.h"
#include "platform/web/web_picture.h"
#include "vga/colour.h"
#include "video/dac.h"

namespace ansicomic {
namespace {

// A picture that time alone does not change: the cursor is hidden and 0x1E has no blink bit. Tests
// add a blinking cell or a cursor when they want flips, so any redraw without one comes from an
// edit.
Frame QuietFrame() {
  Frame frame = BlankDisplay();
  frame.cursor_shape = kHiddenCursorShape;
  frame.At(1, 1) = Cell{'A', 0x1E};  // yellow on blue
  return frame;
}

struct Rgba {
  std::uint8_t red, green, blue, alpha;
  friend bool operator==(Rgba, Rgba) = default;
};

// Reads one pixel from the canvas bytes. The caller must keep x and y inside the picture, as
// nothing here checks them.
Rgba PixelAt(const WebPicture& picture, int x, int y) {
  const auto bytes = picture.Rgba();
  // Rows follow one another without gaps, four bytes a pixel: pixel (1, 0) starts at byte 4, and
  // pixel (0, 1) at byte kPictureWidth * 4.
  const std::size_t at =
      (static_cast<std::size_t>(y) * kPictureWidth + static_cast<std::size_t>(x)) * 4;
  return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

// How many pixels of the canvas image differ from the rasteriser's whole picture of `frame`.
int PixelsDifferingFromRasteriser(const WebPicture& picture, const Frame& frame, long long now_us) {
  std::vector<std::uint32_t> expected(kPicturePixels);
  // Both phases come from `now_us`, so it has to be a time in the same phases as the last Draw, or
  // blinking cells and the cursor would differ for no fault of the picture.
  RasteriseFrame(frame, BlinkPhaseOn(now_us), CursorPhaseOn(now_us), expected);
  int differing = 0;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      // The rasteriser packs a pixel as 0xRRGGBB, so red is taken from the top by a shift of 16.
      // It has no alpha, and the canvas must get 255 there to be opaque.
      const std::uint32_t rgb =
          expected[static_cast<std::size_t>(y) * kPictureWidth + static_cast<std::size_t>(x)];
      const Rgba want{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb), 255};
      // Differences are counted instead of checked one by one, so a bad drawing gives one failure
      // with its size.
      differing += PixelAt(picture, x, y) == want ? 0 : 1;
    }
  return differing;
}

TEST(WebPictureTest, TheCanvasGetsTheRasterisersPictureAsRedGreenBlueAlpha) {
  WebPicture picture;
  const Frame frame = QuietFrame();
  picture.Present(frame);
  // Present hands over the frame and Draw makes the bytes, returning whether it drew. Without a
  // drawing there would be no picture to compare, so the test stops here.
  ASSERT_TRUE(picture.Draw(0));
  // Blue background of cell (1, 1): red 0, green 0, blue 170, opaque; not a swapped order.
  EXPECT_EQ(PixelAt(picture, 0, 0), (Rgba{0, 0, 170, 255}));
  EXPECT_EQ(PixelsDifferingFromRasteriser(picture, frame, 0), 0);
}

TEST(WebPictureTest, DrawsOnlyWhenTheFrameChanged) {
  WebPicture picture;
  EXPECT_FALSE(picture.NeedsDrawing(0)) << "nothing presented yet";
  Frame frame = QuietFrame();
  EXPECT_TRUE(picture.Present(frame));
  EXPECT_TRUE(picture.NeedsDrawing(0));
  EXPECT_TRUE(picture.Draw(1000));
  EXPECT_FALSE(picture.Present(frame)) << "the same frame again";
  // Almost five seconds pass with the same frame, so the passing of time by itself must not call
  // for a drawing.
  EXPECT_FALSE(picture.NeedsDrawing(5'000'000));
  EXPECT_FALSE(picture.Draw(5'000'000));
  EXPECT_EQ(picture.NextFlip(5'000'000), std::nullopt) << "nothing blinks";

  // Many presents between two animation frames make one drawing, of the newest.
  for (std::uint8_t level = 0; level < 10; ++level) {
    // Entry 1 is the blue behind cell (1, 1). Level 0 already differs from the palette's 42 and
    // each later level from the one before, so each Present reports a change.
    frame.dac[1] = DacEntry{0, 0, level};
    EXPECT_TRUE(picture.Present(frame));
  }
  EXPECT_TRUE(picture.Draw(6'000'000));
  // The same time and the same frame again: the drawing just made has settled them.
  EXPECT_FALSE(picture.Draw(6'000'000));
  // One drawing at 1000 and one at 6,000,000; the ten palette changes before the second share it.
  EXPECT_EQ(picture.Drawings(), 2);
  EXPECT_EQ(PixelAt(picture, 0, 0), (Rgba{0, 0, Expand6To8(9), 255}));
  // The first frame and the ten palette changes. The repeated frame was turned down by Present and
  // is not counted.
  EXPECT_EQ(picture.Frames(), 11);
}

TEST(WebPictureTest, BlinkingTextIsDrawnAgainAtEachFlip) {
  WebPicture picture;
  Frame frame = QuietFrame();
  // 0xDB fills the cell and 0x8F is the blink bit with white on black, so a pixel inside the cell
  // tells the two phases apart.
  frame.At(2, 1) = Cell{0xDB, 0x8F};  // a blinking white block
  picture.Present(frame);
  ASSERT_TRUE(picture.Draw(0));
  const Rgba block_on = PixelAt(picture, kCellWidth + 2, 5);
  // One microsecond before the flip nothing is due, and at the flip itself a drawing is.
  EXPECT_FALSE(picture.NeedsDrawing(kBlinkHalfPeriodUs - 1));
  EXPECT_EQ(picture.NextFlip(0), kBlinkHalfPeriodUs);
  EXPECT_TRUE(picture.NeedsDrawing(kBlinkHalfPeriodUs));
  ASSERT_TRUE(picture.Draw(kBlinkHalfPeriodUs));
  EXPECT_NE(PixelAt(picture, kCellWidth + 2, 5), block_on) << "the block did not blink off";
  EXPECT_FALSE(picture.NeedsDrawing(2 * kBlinkHalfPeriodUs - 1));
  EXPECT_TRUE(picture.Draw(2 * kBlinkHalfPeriodUs));
  // Two flips bring back the on phase, and the pixel must return to its first colour, not merely
  // change again.
  EXPECT_EQ(PixelAt(picture, kCellWidth + 2, 5), block_on);
}

TEST(WebPictureTest, AVisibleCursorIsDrawnAgainAtItsFasterFlips) {
  WebPicture picture;
  Frame frame = QuietFrame();
  frame.cursor_shape = kRestoredCursorShape;
  frame.cursor_column = 10;
  frame.cursor_row = 5;
  picture.Present(frame);
  ASSERT_TRUE(picture.Draw(0));
  EXPECT_EQ(picture.NextFlip(0), kCursorHalfPeriodUs);
  EXPECT_FALSE(picture.NeedsDrawing(kCursorHalfPeriodUs - 1));
  EXPECT_TRUE(picture.Draw(kCursorHalfPeriodUs));

  // Off the screen, the cursor asks for nothing.
  frame.cursor_row = 26;
  picture.Present(frame);
  // The result is not checked: the last drawing had the cursor in its off phase, so taking it off
  // the screen need not change a pixel. The call brings the picture up to date before the
  // questions that follow.
  picture.Draw(2 * kCursorHalfPeriodUs);
  EXPECT_EQ(picture.NextFlip(2 * kCursorHalfPeriodUs), std::nullopt);
  EXPECT_FALSE(picture.NeedsDrawing(3 * kCursorHalfPeriodUs));
}

TEST(WebPictureTest, RedrawsOnlyTheCellsThatChanged) {
  WebPicture picture;
  Frame frame = QuietFrame();
  picture.Present(frame);
  ASSERT_TRUE(picture.Draw(0));
  // An empty area stands for the whole picture, not for nothing drawn.
  EXPECT_EQ(picture.DrawnArea(), CellArea{}) << "the first drawing is whole";

  frame.At(37, 1) = Cell{'p', 0x0D};
  frame.At(41, 1) = Cell{'e', 0x0D};
  picture.Present(frame);
  // The area is left, top, right and bottom, with both ends included. It is the smallest box
  // around the changes, so the unchanged columns 38 to 40 between them are part of it.
  EXPECT_EQ(picture.ChangedArea(1000), (CellArea{37, 1, 41, 1}));
  ASSERT_TRUE(picture.Draw(1000));
  // The whole picture is compared, which also shows that the pixels outside the box were kept from
  // the first drawing.
  EXPECT_EQ(PixelsDifferingFromRasteriser(picture, frame, 1000), 0);

  frame.dac[13] = DacEntry{10, 0, 10};  // a palette change can show anywhere
  picture.Present(frame);
  EXPECT_EQ(picture.ChangedArea(2000), CellArea{});
}

// The page takes back a drawing asked for when the picture goes back to what the canvas shows,
// as the pause prompt's colour does between some display frames; changes far apart, with
// unchanged rows between them, are all found.
TEST(WebPictureTest, APictureBackToWhatTheCanvasShowsNeedsNoDrawing) {
  WebPicture picture;
  Frame frame = QuietFrame();
  picture.Present(frame);
  ASSERT_TRUE(picture.Draw(0));

  Frame flipped = frame;
  flipped.At(37, 1).attr = 0x0D;
  // Present compares with the frame presented last, so it reports a change both here and on the
  // way back. NeedsDrawing compares with what was last drawn, which is why it can be false after
  // two changes.
  EXPECT_TRUE(picture.Present(flipped));
  EXPECT_TRUE(picture.NeedsDrawing(10'000));
  EXPECT_TRUE(picture.Present(frame));
  EXPECT_FALSE(picture.NeedsDrawing(20'000)) << "back to the picture on the canvas";
  EXPECT_FALSE(picture.Draw(20'000));

  Frame far_apart = frame;
  far_apart.At(70, 3) = Cell{'x', 0x07};
  far_apart.At(5, 25) = Cell{'y', 0x07};
  picture.Present(far_apart);
  // The box joins both cells: the left column 5 and the bottom row 25 come from the second, the
  // top row 3 and the right column 70 from the first.
  EXPECT_EQ(picture.ChangedArea(30'000), (CellArea{5, 3, 70, 25}));
  ASSERT_TRUE(picture.Draw(30'000));
  EXPECT_EQ(PixelsDifferingFromRasteriser(picture, far_apart, 30'000), 0);
}

// Partial drawings, one after another, always add up to the rasteriser's whole picture.
TEST(WebPictureTest, PartialDrawingsMakeTheWholePicture) {
  // `edit` changes the frame left by the earlier steps, so the edits add up. A step with an empty
  // edit changes nothing but the time, and its redraw comes from a flip alone.
  struct Step {
    const char* what;
    void (*edit)(Frame&);
    long long at_us;
  };
  const Step steps[] = {
      {"a character typed",
       [](Frame& f) {
         f.At(5, 15) = Cell{'x', 0x0F};
       },
       1000},
      {"a blinking cell",
       [](Frame& f) {
         // This cell keeps blinking in the later steps, so their drawings have to handle its phase
         // along with their own change.
         f.At(70, 20) = Cell{0xDB, 0x8C};
       },
       2000},
      {"the blink's off phase", [](Frame&) {}, kBlinkHalfPeriodUs + 5},
      {"the cursor shown", [](Frame& f) { f.cursor_shape = kRestoredCursorShape; },
       kBlinkHalfPeriodUs + 10},
      {"the cursor moved",
       [](Frame& f) {
         // A move touches two cells: the cursor must appear in the new one and be wiped from the
         // old one.
         f.cursor_column = 79;
         f.cursor_row = 25;
       },
       kBlinkHalfPeriodUs + 20},
      {"the cursor's off phase", [](Frame&) {}, 3 * kCursorHalfPeriodUs + 1},
      {"the cursor hidden", [](Frame& f) { f.cursor_shape = kHiddenCursorShape; },
       4 * kCursorHalfPeriodUs + 1},
      {"a row scrolled",
       [](Frame& f) {
         // Row 15 holds the x typed in the first step, so row 24 gets a visible character at
         // column 5 as well as blanks.
         for (int c = 1; c <= 80; ++c) f.At(c, 24) = f.At(c, 15);
       },
       4 * kCursorHalfPeriodUs + 2},
      {"the palette dimmed",
       [](Frame& f) {
         // The cells stay as they are while red is halved in the whole palette, 42 to 21 and 63 to
         // 31, so comparing cells alone would miss this change.
         for (DacEntry& e : f.dac) e.red = static_cast<std::uint8_t>(e.red / 2);
       },
       4 * kCursorHalfPeriodUs + 3},
  };
  WebPicture picture;
  Frame frame = QuietFrame();
  picture.Present(frame);
  // The first drawing is whole and gives the partial ones their base; an area missed by a later
  // step would keep its old pixels.
  picture.Draw(0);
  for (const Step& step : steps) {
    step.edit(frame);
    picture.Present(frame);
    picture.Draw(step.at_us);
    // Checked after each step, so the failure names the first edit that left stale pixels instead
    // of showing up at the end.
    EXPECT_EQ(PixelsDifferingFromRasteriser(picture, frame, step.at_us), 0) << step.what;
  }
}

}  // namespace
}  // namespace ansicomic
