// The page's picture of the display: the newest frame presented, and the 720x400 canvas image
// drawn from it. The show presents far more often than a screen refreshes (the pause prompt
// alone a hundred times a second), so presenting only keeps the newest frame; the canvas is
// drawn from it at the browser's next animation frame, and only when what it would show has
// changed: a different frame, or a blink or cursor phase that flips on the screen.
//
// Plain C++ with no browser in it: the back end feeds it the show's clock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/frame.h"

namespace ansicomic {

class WebPicture {
 public:
  WebPicture();

  // Takes `frame` as the newest; returns whether it differs from the one before.
  bool Present(const Frame& frame);

  // Whether drawing at `now_us` would change the canvas.
  bool NeedsDrawing(long long now_us) const;

  // When, after `now_us`, blinking text or the cursor will next flip on the screen; nothing if
  // neither shows.
  std::optional<long long> NextFlip(long long now_us) const;

  // Draws the newest frame as it looks at `now_us` if that changes the canvas; returns whether
  // it drew. The image is then in Rgba().
  bool Draw(long long now_us);

  // The image last drawn: 720x400 pixels, row by row from the top left, four bytes each in the
  // order red, green, blue, alpha (opaque), as a canvas's ImageData holds them.
  std::span<const std::uint8_t> Rgba() const;

  const Frame& Newest() const { return frame_; }
  int Frames() const { return frames_; }      // distinct frames presented
  int Drawings() const { return drawings_; }  // images drawn

 private:
  std::vector<std::uint32_t> pixels_;
  Frame frame_;
  bool have_frame_ = false;
  bool changed_ = false;        // frame_ not drawn yet
  bool blinks_ = false;         // some cell of frame_ has the blink bit
  bool has_cursor_ = false;     // frame_'s cursor is visible and on the screen
  bool drawn_blink_on_ = true;  // the phases of the last drawing
  bool drawn_cursor_on_ = true;
  int frames_ = 0;
  int drawings_ = 0;
};

}  // namespace ansicomic
