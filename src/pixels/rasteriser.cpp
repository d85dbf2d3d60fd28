#include "pixels/rasteriser.h"

#include <algorithm>

#include "pixels/font.h"
#include "vga/colour.h"

namespace ansicomic {

namespace {

// The VGA's line graphics mode: for C0h-DFh, the box-drawing range of code page 437, the ninth
// dot repeats the eighth so that horizontal lines join across cells; other characters get a
// blank ninth column.
constexpr bool RepeatsEighthDot(std::uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

// One scan line of a cell: eight dots from `dots` (bit 7 leftmost) and the ninth.
void DrawCellLine(std::uint32_t* out, std::uint8_t dots, bool ninth_repeats, std::uint32_t fg,
                  std::uint32_t bg) {
  for (int bit = 7; bit >= 0; --bit) *out++ = ((dots >> bit) & 1) != 0 ? fg : bg;
  *out = ninth_repeats && (dots & 1) != 0 ? fg : bg;
}

std::uint32_t* CellOrigin(std::span<std::uint32_t> pixels, int column, int row) {
  return pixels.data() + static_cast<std::size_t>(row * kCellHeight) * kPictureWidth +
         static_cast<std::size_t>(column * kCellWidth);
}

void DrawCell(std::span<std::uint32_t> pixels, int column, int row, Cell cell,
              const DacPalette& dac, bool blink_phase_on) {
  const CellColours colours = ComposeCell(cell, dac, blink_phase_on);
  const std::uint32_t fg = PackRgb(colours.foreground);
  const std::uint32_t bg = PackRgb(colours.background);
  const Glyph& glyph = kCp437Font[cell.ch];
  const bool ninth_repeats = RepeatsEighthDot(cell.ch);
  std::uint32_t* line = CellOrigin(pixels, column, row);
  for (std::size_t scan = 0; scan < glyph.size(); ++scan, line += kPictureWidth) {
    const std::uint8_t dots = colours.glyph_visible ? glyph[scan] : 0;
    DrawCellLine(line, dots, ninth_repeats, fg, bg);
  }
}

// The cursor turns on every dot of its scan lines in the cell's foreground colour, which it
// keeps in the off phase of a blinking character; the ninth column follows the same rule as a
// glyph's. A start line below the end line shows no cursor, as on a VGA.
void DrawCursor(std::span<std::uint32_t> pixels, const Frame& frame) {
  const int column = frame.cursor_column - 1;
  const int row = frame.cursor_row - 1;
  if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
  const Cell cell = frame.cells[static_cast<std::size_t>(row * kScreenColumns + column)];
  const CellColours colours = ComposeCell(cell, frame.dac, /*blink_phase_on=*/true);
  const std::uint32_t fg = PackRgb(colours.foreground);
  const std::uint32_t bg = PackRgb(colours.background);
  const int first = frame.cursor_shape.FirstScanLine();
  const int last = std::min(frame.cursor_shape.LastScanLine(), kCellHeight - 1);
  std::uint32_t* origin = CellOrigin(pixels, column, row);
  for (int scan = first; scan <= last; ++scan)
    DrawCellLine(origin + static_cast<std::size_t>(scan) * kPictureWidth, 0xFF,
                 RepeatsEighthDot(cell.ch), fg, bg);
}

}  // namespace

void RasteriseFrame(const Frame& frame, bool blink_phase_on, bool cursor_phase_on,
                    std::span<std::uint32_t> pixels) {
  RasteriseArea(frame, blink_phase_on, cursor_phase_on, CellArea{}, pixels);
}

void RasteriseArea(const Frame& frame, bool blink_phase_on, bool cursor_phase_on, CellArea area,
                   std::span<std::uint32_t> pixels) {
  if (pixels.size() < kPicturePixels) return;
  const int left = std::max(area.left, 1) - 1, right = std::min(area.right, kScreenColumns) - 1;
  const int top = std::max(area.top, 1) - 1, bottom = std::min(area.bottom, kScreenRows) - 1;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      DrawCell(pixels, column, row,
               frame.cells[static_cast<std::size_t>(row * kScreenColumns + column)], frame.dac,
               blink_phase_on);
  const bool cursor_inside = frame.cursor_column - 1 >= left && frame.cursor_column - 1 <= right &&
                             frame.cursor_row - 1 >= top && frame.cursor_row - 1 <= bottom;
  if (frame.cursor_shape.Visible() && cursor_phase_on && cursor_inside) DrawCursor(pixels, frame);
}

}  // namespace ansicomic
