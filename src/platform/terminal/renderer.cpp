#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/sequences.h"
#include "video/cp437.h"

namespace ansicomic {

namespace {

using namespace sequences;

constexpr std::uint8_t kBlank = ' ';
// Rewriting unchanged cells to reach the next changed one only pays for a few one-byte cells:
// a forward move costs 3 to 5 bytes.
constexpr int kLongestRewrittenGap = 6;

// The index of a cell in wanted_ and shown_, from 0-based row and column.
std::size_t CellIndex(int row, int column) {
  return static_cast<std::size_t>(row * kScreenColumns + column);
}

int GlyphLength(std::uint8_t glyph) { return static_cast<int>(Cp437ToUtf8(glyph).size()); }

// The code page 437 bytes drawn as a space (00h and 20h), looked up once per cell.
bool DrawnAsSpace(std::uint8_t byte) {
  static const std::array<bool, 256> kSpaces = [] {
    std::array<bool, 256> spaces{};
    for (std::size_t i = 0; i < spaces.size(); ++i)
      spaces[i] = Cp437ToUnicode(static_cast<std::uint8_t>(i)) == U' ';
    return spaces;
  }();
  return kSpaces[byte];
}

}  // namespace

void TerminalRenderer::Render(const Frame& frame, const RenderOptions& options, OutputBuffer& out) {
  if (options.terminal_columns < kScreenColumns || options.terminal_rows < kScreenRows) {
    terminal_known_ = false;
    return;
  }
  const bool repaint = !terminal_known_ || options.terminal_columns != terminal_columns_ ||
                       options.terminal_rows != terminal_rows_ ||
                       options.colour_mode != colour_mode_ ||
                       options.back_colour_erase != back_colour_erase_;
  if (repaint) Forget(options);

  const bool cursor_visible = frame.cursor_shape.Visible();
  const int cursor_row = std::clamp(frame.cursor_row, 1, kScreenRows) - 1;
  const int cursor_column = std::clamp(frame.cursor_column, 1, kScreenColumns) - 1;
  const int cursor_cell = cursor_visible ? cursor_row * kScreenColumns + cursor_column : -1;
  const int changed = ComposeWanted(frame, options, cursor_cell);
  if (!repaint && changed == 0 && !CursorNeedsSending(cursor_visible, cursor_row, cursor_column))
    return;

  out.Append(kSynchronizedBegin);
  if (repaint) ClearTerminal(out);
  if (!cursor_visible && (!cursor_visibility_known_ || cursor_visible_)) out.Append(kHideCursor);
  DrawChangedCells(out);
  if (cursor_visible) {
    MoveTo(cursor_row, cursor_column, out);
    if (!cursor_visibility_known_ || !cursor_visible_) out.Append(kShowCursor);
  }
  cursor_visibility_known_ = true;
  cursor_visible_ = cursor_visible;
  out.Append(kSynchronizedEnd);
}

// What the terminal shows once ClearTerminal's bytes have arrived: every cell blank on black
// where erasing fills with the pen's background; otherwise the screen's cells in the terminal's
// own default colours, which match no colour of ours, so that every cell is drawn.
void TerminalRenderer::Forget(const RenderOptions& options) {
  terminal_known_ = true;
  colour_mode_ = options.colour_mode;
  back_colour_erase_ = options.back_colour_erase;
  terminal_columns_ = options.terminal_columns;
  terminal_rows_ = options.terminal_rows;
  origin_column_ = (terminal_columns_ - kScreenColumns) / 2;
  origin_row_ = (terminal_rows_ - kScreenRows) / 2;
  const TerminalColour black = ToTerminalColour(Rgb8{});
  shown_.fill(ShownCell{kBlank, false, 0, back_colour_erase_ ? black : kDefaultColour});
  pen_ = Pen{false, true, 0, black};
  cursor_known_ = false;
  cursor_visibility_known_ = false;
}

void TerminalRenderer::ClearTerminal(OutputBuffer& out) {
  if (back_colour_erase_) {
    AppendColourSequence(out, colour_mode_, false, 0, true, pen_.background, /*reset=*/true);
    out.Append(kEraseDisplay);
    return;
  }
  out.Append(kResetAttributes);
  out.Append(kEraseDisplay);
  AppendColourSequence(out, colour_mode_, false, 0, true, pen_.background);
  PaintSurround(out);
}

// The black surround as blanks, row by row: the parts left and right of the screen, and the
// whole rows above and below it.
void TerminalRenderer::PaintSurround(OutputBuffer& out) {
  auto blanks = [&](int row, int first_column, int last_column) {
    if (first_column > last_column) return;
    AppendCursorPosition(out, row, first_column);
    for (int column = first_column; column <= last_column; ++column) out.Append(' ');
  };
  for (int row = 1; row <= terminal_rows_; ++row) {
    const bool beside_screen = row > origin_row_ && row <= origin_row_ + kScreenRows;
    if (!beside_screen) {
      blanks(row, 1, terminal_columns_);
      continue;
    }
    blanks(row, 1, origin_column_);
    blanks(row, origin_column_ + kScreenColumns + 1, terminal_columns_);
  }
  cursor_known_ = false;
}

TerminalRenderer::TerminalColour TerminalRenderer::NearestPaletteColour(Rgb8 colour) {
  const TerminalColour packed = PackRgb(colour);
  // A frame has at most 24 colours; the cache spares the search for each of 4000 uses.
  PaletteCacheEntry& entry =
      palette_cache_[(packed ^ (packed >> 7) ^ (packed >> 15)) % palette_cache_.size()];
  if (!entry.valid || entry.colour != packed)
    entry = PaletteCacheEntry{true, NearestXterm256(colour), packed};
  return entry.index;
}

// Composes every cell and marks those that look different from what the terminal shows. A cell
// shows no glyph when it blinks in the off phase, when its character is blank, or when its
// foreground equals its background; it is then drawn as a blank, whose foreground is seen
// nowhere but under the cursor.
int TerminalRenderer::ComposeWanted(const Frame& frame, const RenderOptions& options,
                                    int cursor_cell) {
  int changed = 0;
  for (int i = 0; i < kCellCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const Cell cell = frame.cells[at];
    const CellColours colours = ComposeCell(cell, frame.dac, options.blink_phase_on);
    WantedCell& wanted = wanted_[at];
    wanted.foreground = ToTerminalColour(colours.foreground);
    wanted.background = ToTerminalColour(colours.background);
    const bool glyph_shows =
        colours.glyph_visible && wanted.foreground != wanted.background && !DrawnAsSpace(cell.ch);
    wanted.glyph = glyph_shows ? cell.ch : kBlank;
    wanted.foreground_matters = glyph_shows || i == cursor_cell;

    const ShownCell& shown = shown_[at];
    wanted.changed = shown.glyph != wanted.glyph || shown.background != wanted.background ||
                     (wanted.foreground_matters &&
                      (!shown.foreground_known || shown.foreground != wanted.foreground));
    changed += wanted.changed ? 1 : 0;
  }
  return changed;
}

bool TerminalRenderer::CursorNeedsSending(bool visible, int row, int column) const {
  if (!cursor_visibility_known_ || cursor_visible_ != visible) return true;
  return visible && !(cursor_known_ && cursor_row_ == origin_row_ + row + 1 &&
                      cursor_column_ == origin_column_ + column + 1);
}

void TerminalRenderer::DrawChangedCells(OutputBuffer& out) {
  for (int row = 0; row < kScreenRows; ++row) {
    int column = 0;
    while (column < kScreenColumns) {
      if (!wanted_[CellIndex(row, column)].changed) {
        ++column;
        continue;
      }
      MoveTo(row, column, out);
      if (TryErase(row, column, out, column)) continue;
      WriteCell(row, column, out);
      ++column;
    }
  }
}

// Brings the terminal's cursor to a screen cell (0-based) the cheapest way: an absolute
// position, a move along the row or the column, or rewriting the few unchanged cells between.
void TerminalRenderer::MoveTo(int row, int column, OutputBuffer& out) {
  const int target_row = origin_row_ + row + 1;
  const int target_column = origin_column_ + column + 1;
  if (cursor_known_ && cursor_row_ == target_row && cursor_column_ == target_column) return;

  enum class Move : std::uint8_t {
    kPosition,
    kColumn,
    kForward,
    kBack,
    kRow,
    kUp,
    kDown,
    kRewrite
  };
  Move best = Move::kPosition;
  int best_cost = CursorPositionLength(target_row, target_column);
  auto consider = [&](Move move, int cost) {
    if (cost < best_cost) {
      best = move;
      best_cost = cost;
    }
  };
  if (cursor_known_ && cursor_row_ == target_row) {
    consider(Move::kColumn, CountedLength(target_column));
    const int from_column = cursor_column_ - origin_column_ - 1;
    if (cursor_column_ < target_column) {
      const int gap = target_column - cursor_column_;
      consider(Move::kForward, CountedLength(gap));
      if (from_column >= 0 && gap <= kLongestRewrittenGap)
        consider(Move::kRewrite, RewriteCost(row, from_column, column, best_cost));
    } else {
      consider(Move::kBack, CountedLength(cursor_column_ - target_column));
    }
  } else if (cursor_known_ && cursor_column_ == target_column) {
    consider(Move::kRow, CountedLength(target_row));
    consider(cursor_row_ < target_row ? Move::kDown : Move::kUp,
             CountedLength(std::abs(target_row - cursor_row_)));
  }

  switch (best) {
    case Move::kPosition: AppendCursorPosition(out, target_row, target_column); break;
    case Move::kColumn: AppendCounted(out, target_column, 'G'); break;
    case Move::kForward: AppendCounted(out, target_column - cursor_column_, 'C'); break;
    case Move::kBack: AppendCounted(out, cursor_column_ - target_column, 'D'); break;
    case Move::kRow: AppendCounted(out, target_row, 'd'); break;
    case Move::kUp: AppendCounted(out, cursor_row_ - target_row, 'A'); break;
    case Move::kDown: AppendCounted(out, target_row - cursor_row_, 'B'); break;
    case Move::kRewrite:
      for (int c = cursor_column_ - origin_column_ - 1; c < column; ++c) WriteCell(row, c, out);
      break;
  }
  cursor_known_ = true;
  cursor_row_ = target_row;
  cursor_column_ = target_column;
}

// The bytes that rewriting the cells from `from_column` up to `to_column` would take, pen
// changes included; `limit` once it is clear that they take at least that many.
int TerminalRenderer::RewriteCost(int row, int from_column, int to_column, int limit) const {
  Pen pen = pen_;
  int cost = 0;
  for (int column = from_column; column < to_column && cost < limit; ++column) {
    const WantedCell& cell = wanted_[CellIndex(row, column)];
    cost += PenCost(cell, pen) + GlyphLength(cell.glyph);
    pen.background_known = true;
    pen.background = cell.background;
    if (cell.foreground_matters) {
      pen.foreground_known = true;
      pen.foreground = cell.foreground;
    }
  }
  return std::min(cost, limit);
}

int TerminalRenderer::PenCost(const WantedCell& cell, const Pen& pen) const {
  const bool set_background = !pen.background_known || pen.background != cell.background;
  const bool set_foreground =
      cell.foreground_matters && (!pen.foreground_known || pen.foreground != cell.foreground);
  return ColourSequenceLength(colour_mode_, set_foreground, cell.foreground, set_background,
                              cell.background);
}

// A run of changed blanks on one background costs a few bytes as one erase (ECH, or EL where
// the screen reaches the terminal's right edge) instead of one byte per blank; terminals erase
// with the pen's background. The cursor stays where the erase began.
bool TerminalRenderer::TryErase(int row, int column, OutputBuffer& out, int& next_column) {
  const WantedCell& first = wanted_[CellIndex(row, column)];
  if (!back_colour_erase_ || first.glyph != kBlank || first.foreground_matters) return false;
  int run_end = column;
  int last_changed = column;
  for (; run_end < kScreenColumns; ++run_end) {
    const WantedCell& cell = wanted_[CellIndex(row, run_end)];
    if (cell.glyph != kBlank || cell.foreground_matters || cell.background != first.background)
      break;
    if (cell.changed) last_changed = run_end;
  }
  bool more_changes_in_row = false;
  for (int c = last_changed + 1; c < kScreenColumns && !more_changes_in_row; ++c)
    more_changes_in_row = wanted_[CellIndex(row, c)].changed;

  const int count = last_changed - column + 1;
  const bool to_line_end =
      run_end == kScreenColumns && origin_column_ + kScreenColumns == terminal_columns_;
  int erase_cost = to_line_end ? static_cast<int>(kEraseToLineEnd.size()) : CountedLength(count);
  if (more_changes_in_row) erase_cost += CountedLength(count);  // the move past the erased run
  if (erase_cost >= count) return false;

  const bool set_background = !pen_.background_known || pen_.background != first.background;
  SetPen(false, 0, set_background, first.background, out);
  if (to_line_end)
    out.Append(kEraseToLineEnd);
  else
    AppendCounted(out, count, 'X');
  next_column = to_line_end ? kScreenColumns : column + count;
  for (int c = column; c < next_column; ++c)
    shown_[CellIndex(row, c)] = ShownCell{kBlank, false, 0, first.background};
  return true;
}

void TerminalRenderer::WriteCell(int row, int column, OutputBuffer& out) {
  const std::size_t index = CellIndex(row, column);
  const WantedCell& cell = wanted_[index];
  const bool set_background = !pen_.background_known || pen_.background != cell.background;
  const bool set_foreground =
      cell.foreground_matters && (!pen_.foreground_known || pen_.foreground != cell.foreground);
  SetPen(set_foreground, cell.foreground, set_background, cell.background, out);
  out.Append(Cp437ToUtf8(cell.glyph));
  shown_[index] = ShownCell{cell.glyph, pen_.foreground_known, pen_.foreground, cell.background};
  // In the terminal's last column the cursor stays, or waits to wrap where auto-wrap is on:
  // either way the next cell needs an absolute move.
  if (cursor_column_ >= terminal_columns_)
    cursor_known_ = false;
  else
    ++cursor_column_;
}

void TerminalRenderer::SetPen(bool set_foreground, TerminalColour foreground, bool set_background,
                              TerminalColour background, OutputBuffer& out) {
  AppendColourSequence(out, colour_mode_, set_foreground, foreground, set_background, background);
  if (set_foreground) {
    pen_.foreground_known = true;
    pen_.foreground = foreground;
  }
  if (set_background) {
    pen_.background_known = true;
    pen_.background = background;
  }
}

}  // namespace ansicomic
