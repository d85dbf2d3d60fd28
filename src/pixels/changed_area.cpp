#include "pixels/changed_area.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pixels/font.h"
#include "vga/colour.h"

namespace ansicomic {

namespace {

bool SameRow(const Frame& a, const Frame& b, int row) {
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  return std::memcmp(&a.At(1, row), &b.At(1, row),
                     static_cast<std::size_t>(kScreenColumns) * sizeof(Cell)) == 0;
}

// Whether a cursor shows at its cell in `frame` when the cursor's phase is `phase_on`.
bool CursorShows(const Frame& frame, bool phase_on) { return phase_on && HasCursor(frame); }

// The colour of the cursor's scan lines: its cell's foreground, blinking or not.
Rgb8 CursorColour(const Frame& frame) {
  return ComposeCell(frame.At(frame.cursor_column, frame.cursor_row), frame.dac, true).foreground;
}

bool GlyphHasDots(std::uint8_t ch) {
  static const std::array<bool, 256> kHasDots = [] {
    std::array<bool, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
      table[i] = std::any_of(kCp437Font[i].begin(), kCp437Font[i].end(),
                             [](std::uint8_t line) { return line != 0; });
    return table;
  }();
  return kHasDots[ch];
}

// The colours of each of the 256 attributes through `dac` in a blink phase.
using AttributeColours = std::array<CellColours, 256>;
AttributeColours ColoursOfEveryAttribute(const DacPalette& dac, bool blink_on) {
  AttributeColours colours;
  for (std::size_t attr = 0; attr < colours.size(); ++attr)
    colours[attr] = ComposeCell(Cell{0, static_cast<std::uint8_t>(attr)}, dac, blink_on);
  return colours;
}

// Whether a cell of `ch` looks the same in `before` as in `after`: its background, and the
// foreground of its dots where it has dots that show.
bool SameLook(std::uint8_t ch, const CellColours& before, const CellColours& after) {
  if (before.background != after.background) return false;
  const bool dots = GlyphHasDots(ch);
  const bool shown_before = dots && before.glyph_visible;
  const bool shown_after = dots && after.glyph_visible;
  return shown_before == shown_after && (!shown_after || before.foreground == after.foreground);
}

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

}  // namespace

std::optional<CellArea> ChangedCellArea(const Frame& drawn, PicturePhases drawn_phases,
                                        const Frame& next, PicturePhases next_phases) {
  const bool blink_flipped = next_phases.blink_on != drawn_phases.blink_on;
  const bool palette_changed = next.dac != drawn.dac;
  AttributeColours before;
  AttributeColours after;
  if (palette_changed) {
    before = ColoursOfEveryAttribute(drawn.dac, drawn_phases.blink_on);
    after = ColoursOfEveryAttribute(next.dac, next_phases.blink_on);
  }
  CellArea area;
  bool empty = true;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Asked at every present or wake (a hundred times a second at a pause prompt): rows that
    // are unchanged are skipped whole, unless a blink phase or the palette changed.
    if (!blink_flipped && !palette_changed && SameRow(next, drawn, row)) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = next.At(column, row);
      if (cell != drawn.At(column, row) || (blink_flipped && (cell.attr & 0x80) != 0) ||
          (palette_changed && !SameLook(cell.ch, before[cell.attr], after[cell.attr])))
        TakeIn(area, empty, column, row);
    }
  }
  const bool cursor_was = CursorShows(drawn, drawn_phases.cursor_on);
  const bool cursor_is = CursorShows(next, next_phases.cursor_on);
  const bool cursor_same =
      cursor_was == cursor_is &&
      (!cursor_is ||
       (next.cursor_shape == drawn.cursor_shape && next.cursor_column == drawn.cursor_column &&
        next.cursor_row == drawn.cursor_row && CursorColour(next) == CursorColour(drawn)));
  if (!cursor_same) {
    if (cursor_was) TakeIn(area, empty, drawn.cursor_column, drawn.cursor_row);
    if (cursor_is) TakeIn(area, empty, next.cursor_column, next.cursor_row);
  }
  if (empty) return std::nullopt;
  return area;
}

}  // namespace ansicomic
