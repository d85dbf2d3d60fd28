/*
 * Turns a cell's attribute into the colours to draw, and finds whether a frame has blinking cells.
 */
#include "vga/colour.h"

#include <algorithm>

#include "vga/palette.h"

namespace ansicomic {

CellColours ComposeCell(Cell cell, const DacPalette& dac, bool blink_phase_on) {
  CellColours colours;
  // The mask drops the blink bit: attribute 9Eh gives background 1, foreground 14 and blinking.
  colours.background = ToRgb8(dac[DacIndexForColour((cell.attr >> 4) & 7)]);
  const bool hidden = (cell.attr & 0x80) != 0 && !blink_phase_on;
  colours.glyph_visible = !hidden;
  colours.foreground = hidden ? colours.background : ToRgb8(dac[DacIndexForColour(cell.attr & 15)]);
  return colours;
}

bool AnyCellBlinks(const Frame& frame) {
  return std::any_of(frame.cells.begin(), frame.cells.end(),
                     [](Cell cell) { return (cell.attr & 0x80) != 0; });
}

}  // namespace ansicomic
