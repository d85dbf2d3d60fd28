// The page's picture of the display: the newest frame presented, and the 720x400 canvas image
// drawn from it. The show presents far more often than a screen refreshes (the pause prompt
// alone a hundred times a second), so presenting only keeps the newest frame; the canvas is
// drawn from it at the browser's next animation frame, and only where what it would show has
// changed against the last drawing: cells that differ, blinking cells or the cursor at a change
// of phase, or everything when the palette changed.
//
// Plain C++ with no browser in it: the back end feeds it the show's clock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pixels/rasteriser.h"
#include "platform/frame.h"

namespace ansicomic {

class WebPicture {
 public:
  WebPicture();

  // Takes `frame` as the newest; returns whether it differs from the one before.
  bool Present(const Frame& frame);

  // The cells whose picture at `now_us` differs from the last drawing; nothing if none does.
  std::optional<CellArea> ChangedArea(long long now_us) const;
  bool NeedsDrawing(long long now_us) const { return ChangedArea(now_us).has_value(); }

  // When, after `now_us`, blinking text or the cursor will next flip on the screen; nothing if
  // neither shows.
  std::optional<long long> NextFlip(long long now_us) const;

  // Draws the cells of the newest frame that changed, as they look at `now_us`; returns whether
  // it drew. The image is then in Rgba(), and what changed in DrawnArea().
  bool Draw(long long now_us);
  CellArea DrawnArea() const { return drawn_area_; }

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
  bool blinks_ = false;      // some cell of frame_ has the blink bit
  bool has_cursor_ = false;  // frame_'s cursor is visible and on the screen
  Frame drawn_;              // the frame of the last drawing, once have_drawn_
  bool have_drawn_ = false;
  bool drawn_blink_on_ = true;  // the phases of the last drawing
  bool drawn_cursor_on_ = true;
  CellArea drawn_area_;
  int frames_ = 0;
  int drawings_ = 0;
};

}  // namespace ansicomic
