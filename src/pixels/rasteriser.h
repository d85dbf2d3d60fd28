// The window's picture of the text display, as a VGA draws text mode 03h: 80x25 cells of 9x16
// dots, 720x400 in all. A pure function of the frame and the two blink phases, so tests and tools
// can draw pictures without a window.
#pragma once

#include <cstdint>
#include <span>

#include "platform/frame.h"
#include "vga/refresh.h"  // the cursor phase that the drawing takes

namespace ansicomic {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kPictureWidth = kScreenColumns * kCellWidth;  // 720
inline constexpr int kPictureHeight = kScreenRows * kCellHeight;   // 400
inline constexpr std::size_t kPicturePixels = std::size_t{kPictureWidth} * kPictureHeight;

// Whether the picture of `frame` shows a cursor in the cursor's on phase: a visible shape with
// scan lines inside the cell, at a position on the screen. Without one, a back end need not
// redraw when the cursor's phase turns.
constexpr bool HasCursor(const Frame& frame) {
  const CursorShape shape = frame.cursor_shape;
  return shape.Visible() && shape.FirstScanLine() <= shape.LastScanLine() &&
         shape.FirstScanLine() < kCellHeight && frame.cursor_column >= 1 &&
         frame.cursor_column <= kScreenColumns && frame.cursor_row >= 1 &&
         frame.cursor_row <= kScreenRows;
}

// Draws `frame` into `pixels`, row by row from the top left, each pixel 0x00RRGGBB; does nothing
// if `pixels` holds fewer than kPicturePixels. Blinking cells show their glyphs only while
// `blink_phase_on`; a visible cursor shows only while `cursor_phase_on`.
void RasteriseFrame(const Frame& frame, bool blink_phase_on, bool cursor_phase_on,
                    std::span<std::uint32_t> pixels);

// A rectangle of cells in screen positions (1-based), edges included.
struct CellArea {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  friend bool operator==(CellArea, CellArea) = default;
};

// RasteriseFrame for the cells of `area` only (clipped to the screen), leaving the other pixels
// as they are: for a display that redraws only what changed.
void RasteriseArea(const Frame& frame, bool blink_phase_on, bool cursor_phase_on, CellArea area,
                   std::span<std::uint32_t> pixels);

}  // namespace ansicomic
