#include "platform/web/web_picture.h"

#include <algorithm>
#include <bit>

#include "pixels/rasteriser.h"
#include "video/colour.h"

namespace ansicomic {

namespace {

bool SameFrame(const Frame& a, const Frame& b) {
  return a.cells == b.cells && a.dac == b.dac && a.cursor_shape == b.cursor_shape &&
         a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
}

bool HasBlinkingCell(const Frame& frame) {
  return std::any_of(frame.cells.begin(), frame.cells.end(),
                     [](Cell cell) { return (cell.attr & 0x80) != 0; });
}

bool HasCursor(const Frame& frame) {
  const CursorShape shape = frame.cursor_shape;
  return shape.Visible() && shape.FirstScanLine() <= shape.LastScanLine() &&
         shape.FirstScanLine() < kCellHeight && frame.cursor_column >= 1 &&
         frame.cursor_column <= kScreenColumns && frame.cursor_row >= 1 &&
         frame.cursor_row <= kScreenRows;
}

long long NextMultiple(long long now_us, long long period_us) {
  return (now_us / period_us + 1) * period_us;
}

// The rasteriser's 0x00RRGGBB to the bytes R, G, B, 255 of a canvas, in place. WebAssembly, like
// the machines the tests run on, stores words little end first.
void ToCanvasOrder(std::span<std::uint32_t> pixels) {
  static_assert(std::endian::native == std::endian::little);
  for (std::uint32_t& pixel : pixels)
    pixel = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

}  // namespace

WebPicture::WebPicture() : pixels_(kPicturePixels, 0xFF000000u) {}

bool WebPicture::Present(const Frame& frame) {
  if (have_frame_ && SameFrame(frame, frame_)) return false;
  frame_ = frame;
  have_frame_ = true;
  changed_ = true;
  blinks_ = HasBlinkingCell(frame_);
  has_cursor_ = HasCursor(frame_);
  ++frames_;
  return true;
}

bool WebPicture::NeedsDrawing(long long now_us) const {
  if (!have_frame_) return false;
  if (changed_) return true;
  return (blinks_ && BlinkPhaseOn(now_us) != drawn_blink_on_) ||
         (has_cursor_ && CursorPhaseOn(now_us) != drawn_cursor_on_);
}

std::optional<long long> WebPicture::NextFlip(long long now_us) const {
  std::optional<long long> next;
  if (blinks_) next = NextMultiple(now_us, kBlinkHalfPeriodUs);
  if (has_cursor_) {
    const long long cursor = NextMultiple(now_us, kCursorHalfPeriodUs);
    next = next ? std::min(*next, cursor) : cursor;
  }
  return next;
}

bool WebPicture::Draw(long long now_us) {
  if (!NeedsDrawing(now_us)) return false;
  drawn_blink_on_ = BlinkPhaseOn(now_us);
  drawn_cursor_on_ = CursorPhaseOn(now_us);
  RasteriseFrame(frame_, drawn_blink_on_, drawn_cursor_on_, pixels_);
  ToCanvasOrder(pixels_);
  changed_ = false;
  ++drawings_;
  return true;
}

std::span<const std::uint8_t> WebPicture::Rgba() const {
  return {reinterpret_cast<const std::uint8_t*>(pixels_.data()), pixels_.size() * 4};
}

}  // namespace ansicomic
