#include "pixels/changed_area.h"

#include <algorithm>
#include <cstring>

namespace ansicomic {

namespace {

bool SameRow(const Frame& a, const Frame& b, int row) {
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  return std::memcmp(&a.At(1, row), &b.At(1, row),
                     static_cast<std::size_t>(kScreenColumns) * sizeof(Cell)) == 0;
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

}  // namespace

std::optional<CellArea> ChangedCellArea(const Frame& drawn, PicturePhases drawn_phases,
                                        const Frame& next, PicturePhases next_phases) {
  if (next.dac != drawn.dac) return CellArea{};
  const bool blink_flipped = next_phases.blink_on != drawn_phases.blink_on;
  CellArea area;
  bool empty = true;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Asked at every present or wake (a hundred times a second at a pause prompt): rows that
    // are unchanged are skipped whole.
    if (!blink_flipped && SameRow(next, drawn, row)) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = next.At(column, row);
      if (cell != drawn.At(column, row) || (blink_flipped && (cell.attr & 0x80) != 0))
        TakeIn(area, empty, column, row);
    }
  }
  const bool cursor_was = CursorShows(drawn, drawn_phases.cursor_on);
  const bool cursor_is = CursorShows(next, next_phases.cursor_on);
  const bool cursor_same =
      cursor_was == cursor_is && (!cursor_is || (next.cursor_shape == drawn.cursor_shape &&
                                                 next.cursor_column == drawn.cursor_column &&
                                                 next.cursor_row == drawn.cursor_row));
  if (!cursor_same) {
    if (cursor_was) TakeIn(area, empty, drawn.cursor_column, drawn.cursor_row);
    if (cursor_is) TakeIn(area, empty, next.cursor_column, next.cursor_row);
  }
  if (empty) return std::nullopt;
  return area;
}

}  // namespace ansicomic
