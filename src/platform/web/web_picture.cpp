#include "platform/web/web_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "video/colour.h"

namespace ansicomic {

namespace {

bool SameCells(const Frame& a, const Frame& b) {
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  return std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells) == 0;
}

bool SameRow(const Frame& a, const Frame& b, int row) {
  return std::memcmp(&a.At(1, row), &b.At(1, row),
                     static_cast<std::size_t>(kScreenColumns) * sizeof(Cell)) == 0;
}

bool SameFrame(const Frame& a, const Frame& b) {
  return SameCells(a, b) && a.dac == b.dac && a.cursor_shape == b.cursor_shape &&
         a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
}

// Whether a cursor shows at its cell in `frame` when the cursor's phase is `phase_on`.
bool CursorShows(const Frame& frame, bool phase_on) { return phase_on && HasCursor(frame); }

// Grows `area` (empty while `empty`) to take in the cell at (column, row).
void TakeIn(CellArea& area, bool& empty, int column, int row) {
  if (empty) {
    area = CellArea{column, row, column, row};
    empty = false;
    return;
  }
  area.left = std::min(area.left, column);
  area.right = std::max(area.right, column);
  area.top = std::min(area.top, row);
  area.bottom = std::max(area.bottom, row);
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
  if (!have_drawn_ || frame_.dac != drawn_.dac) return CellArea{};
  const bool blink_flipped = blinks_ && BlinkPhaseOn(now_us) != drawn_blink_on_;
  CellArea area;
  bool empty = true;
  for (int row = 1; row <= kScreenRows; ++row) {
    // The page asks this at every wake of the show, a hundred times a second at a pause prompt:
    // rows that are unchanged are skipped whole.
    if (!blink_flipped && SameRow(frame_, drawn_, row)) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = frame_.At(column, row);
      if (cell != drawn_.At(column, row) || (blink_flipped && (cell.attr & 0x80) != 0))
        TakeIn(area, empty, column, row);
    }
  }
  const bool cursor_was = CursorShows(drawn_, drawn_cursor_on_);
  const bool cursor_is = CursorShows(frame_, CursorPhaseOn(now_us));
  const bool cursor_same =
      cursor_was == cursor_is && (!cursor_is || (frame_.cursor_shape == drawn_.cursor_shape &&
                                                 frame_.cursor_column == drawn_.cursor_column &&
                                                 frame_.cursor_row == drawn_.cursor_row));
  if (!cursor_same) {
    if (cursor_was) TakeIn(area, empty, drawn_.cursor_column, drawn_.cursor_row);
    if (cursor_is) TakeIn(area, empty, frame_.cursor_column, frame_.cursor_row);
  }
  if (empty) return std::nullopt;
  return area;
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
