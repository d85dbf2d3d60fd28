#include "platform/web/web_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pixels/changed_area.h"
#include "vga/colour.h"

namespace ansicomic {

namespace {

bool SameCells(const Frame& a, const Frame& b) {
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  return std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells) == 0;
}

bool SameFrame(const Frame& a, const Frame& b) {
  return SameCells(a, b) && a.dac == b.dac && a.cursor_shape == b.cursor_shape &&
         a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
}

// The rasteriser's 0x00RRGGBB to the bytes R, G, B, 255 of a canvas, in place, for the pixels of
// `area`. WebAssembly, like the machines the tests run on, stores words little end first.
void ToCanvasOrder(std::span<std::uint32_t> pixels, CellArea area) {
  static_assert(std::endian::native == std::endian::little);
  const auto first_x = static_cast<std::size_t>((area.left - 1) * kCellWidth);
  const auto end_x = static_cast<std::size_t>(area.right * kCellWidth);
  for (int y = (area.top - 1) * kCellHeight; y < area.bottom * kCellHeight; ++y) {
    std::uint32_t* line = pixels.data() + static_cast<std::size_t>(y) * kPictureWidth;
    for (std::size_t x = first_x; x < end_x; ++x) {
      const std::uint32_t pixel = line[x];
      line[x] = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
    }
  }
}

}  // namespace

WebPicture::WebPicture() : pixels_(kPicturePixels, 0xFF000000u) {}

bool WebPicture::Present(const Frame& frame) {
  if (have_frame_ && SameFrame(frame, frame_)) return false;
  frame_ = frame;
  have_frame_ = true;
  blinks_ = AnyCellBlinks(frame_);
  has_cursor_ = HasCursor(frame_);
  ++frames_;
  return true;
}

std::optional<CellArea> WebPicture::ChangedArea(long long now_us) const {
  if (!have_frame_) return std::nullopt;
  // A new palette redraws the whole canvas: on the page a picture costs the same however
  // little of the canvas it covers (docs/performance.md).
  if (!have_drawn_ || frame_.dac != drawn_.dac) return CellArea{};
  // Without blinking cells the blink phase shows nowhere, and rows that are unchanged can be
  // skipped whole.
  const PicturePhases now{blinks_ ? BlinkPhaseOn(now_us) : drawn_blink_on_, CursorPhaseOn(now_us)};
  return ChangedCellArea(drawn_, {drawn_blink_on_, drawn_cursor_on_}, frame_, now);
}

std::optional<long long> WebPicture::NextFlip(long long now_us) const {
  std::optional<long long> next;
  if (blinks_) next = NextPhaseStartUs(now_us, kBlinkHalfPeriodUs);
  if (has_cursor_) {
    const long long cursor = NextPhaseStartUs(now_us, kCursorHalfPeriodUs);
    next = next ? std::min(*next, cursor) : cursor;
  }
  return next;
}

bool WebPicture::Draw(long long now_us) {
  const std::optional<CellArea> area = ChangedArea(now_us);
  if (!area) return false;
  drawn_blink_on_ = BlinkPhaseOn(now_us);
  drawn_cursor_on_ = CursorPhaseOn(now_us);
  RasteriseArea(frame_, drawn_blink_on_, drawn_cursor_on_, *area, pixels_);
  ToCanvasOrder(pixels_, *area);
  drawn_ = frame_;
  have_drawn_ = true;
  drawn_area_ = *area;
  ++drawings_;
  return true;
}

std::span<const std::uint8_t> WebPicture::Rgba() const {
  return {reinterpret_cast<const std::uint8_t*>(pixels_.data()), pixels_.size() * 4};
}

}  // namespace ansicomic
