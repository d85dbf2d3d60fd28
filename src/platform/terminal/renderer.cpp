#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/charset.h"
#include "platform/terminal/sequences.h"
#include "vga/cp437.h"
#include "vga/palette.h"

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

// The code page 437 bytes drawn as a space: 00h and 20h (every other byte has a glyph).
constexpr bool DrawnAsSpace(std::uint8_t byte) { return byte == 0x00 || byte == 0x20; }

// In one byte per cell, several glyphs share a stand-in (single and double lines, letters with
// and without accents). Each is drawn as the lowest byte with its stand-in, so that a cell that
// changes to another glyph of its stand-in, which shows nothing new, sends nothing.
const std::array<std::uint8_t, 256>& NarrowDrawnAs() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> drawn_as{};
    for (int byte = 0; byte < 256; ++byte) {
      const auto glyph = static_cast<std::uint8_t>(byte);
      const NarrowGlyph narrow = Cp437ToNarrow(glyph);
      drawn_as[glyph] = glyph;
      for (int lower = 0; lower < byte; ++lower) {
        const NarrowGlyph other = Cp437ToNarrow(static_cast<std::uint8_t>(lower));
        if (!DrawnAsSpace(static_cast<std::uint8_t>(lower)) && other.byte == narrow.byte &&
            other.line_drawing == narrow.line_drawing) {
          drawn_as[glyph] = static_cast<std::uint8_t>(lower);
          break;
        }
      }
    }
    return drawn_as;
  }();
  return table;
}

}  // namespace

void TerminalRenderer::Render(const Frame& frame, const RenderOptions& options, OutputBuffer& out) {
  if (options.terminal_columns < kScreenColumns || options.terminal_rows < kScreenRows) {
    terminal_known_ = false;
    return;
  }
  const bool repaint =
      !terminal_known_ || options.terminal_columns != terminal_columns_ ||
      options.terminal_rows != terminal_rows_ || options.colour_mode != colour_mode_ ||
      options.standard_colours != standard_colours_ ||
      options.palette_dialect != palette_dialect_ || options.character_set != character_set_ ||
      options.back_colour_erase != back_colour_erase_;
  if (repaint) Forget(options);

  const bool cursor_visible = frame.cursor_shape.Visible();
  const int cursor_row = std::clamp(frame.cursor_row, 1, kScreenRows) - 1;
  const int cursor_column = std::clamp(frame.cursor_column, 1, kScreenColumns) - 1;
  const int cursor_cell = cursor_visible ? cursor_row * kScreenColumns + cursor_column : -1;
  MakeAttributeTable(frame, options.blink_phase_on);
  std::uint16_t entries_used = 0;
  const int changed = ComposeWanted(frame, cursor_cell, entries_used);
  const bool palette_changed =
      colour_mode_ == ColourMode::kPalette && PaletteNeedsSending(frame, entries_used);
  const bool cells_to_send =
      repaint || changed > 0 || CursorNeedsSending(cursor_visible, cursor_row, cursor_column);
  if (!cells_to_send) {
    // A fade step in palette mode: palette entries alone, in one sequence. An OSC 4 still goes
    // inside a synchronized update: xterm takes the entries at once but repaints the cells
    // drawn in them only when another sequence follows, so a fade sent as entries and nothing
    // else would stay black on its screen until the next page is drawn.
    if (!palette_changed) return;
    const bool osc4 = palette_dialect_ != PaletteDialect::kLinuxConsole;
    if (osc4) out.Append(kSynchronizedBegin);
    SendPalette(frame, entries_used, out);
    if (osc4) out.Append(kSynchronizedEnd);
    return;
  }

  out.Append(kSynchronizedBegin);
  if (repaint) ClearTerminal(out);
  if (palette_changed) SendPalette(frame, entries_used, out);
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
  standard_colours_ = options.standard_colours;
  palette_dialect_ = options.palette_dialect;
  character_set_ = options.character_set;
  back_colour_erase_ = options.back_colour_erase;
  terminal_columns_ = options.terminal_columns;
  terminal_rows_ = options.terminal_rows;
  origin_column_ = (terminal_columns_ - kScreenColumns) / 2;
  origin_row_ = (terminal_rows_ - kScreenRows) / 2;
  // The surround is black; in palette mode it is drawn in index 0, colour 0's entry, as the
  // VGA draws its border in colour 0.
  const TerminalColour black =
      colour_mode_ == ColourMode::kPalette ? 0 : ToTerminalColour(Rgb8{}, true);
  palette_.fill(PaletteEntry{});
  stand_in_cache_.fill(StandInCacheEntry{});  // its answers hold for one mode only
  line_drawing_ = false;
  shown_.fill(ShownCell{kBlank, false, 0, back_colour_erase_ ? black : kDefaultColour});
  pen_ = Pen{false, true, 0, black};
  cursor_known_ = false;
  cursor_visibility_known_ = false;
}

void TerminalRenderer::ClearTerminal(OutputBuffer& out) {
  if (character_set_ == CharacterSet::kAscii) out.Append(kSelectAscii);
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

TerminalRenderer::TerminalColour TerminalRenderer::ToTerminalColour(Rgb8 colour, bool background) {
  if (colour_mode_ == ColourMode::kTrueColour) return PackRgb(colour);
  // A frame has at most 24 colours, and a fade changes them a little at each step; the cache
  // spares most searches among the fixed colours.
  const TerminalColour key = PackRgb(colour) | (background ? 1U << 24 : 0U);
  StandInCacheEntry& entry =
      stand_in_cache_[(key ^ (key >> 7) ^ (key >> 15)) % stand_in_cache_.size()];
  if (entry.valid && entry.key == key) return entry.index;
  std::uint8_t index = 0;
  if (colour_mode_ == ColourMode::kPalette256)
    index = NearestXterm256(colour);
  else
    index = NearestStandardColour(colour, background ? 8 : standard_colours_);
  entry = StandInCacheEntry{true, key, index};
  return index;
}

// The 16 text colours through the DAC once, then what each of the 256 attributes shows: the
// background (colours 0-7), and the foreground unless the blink bit hides it in the off phase.
// Among the standard colours a background can only be one of the first 8 (SGR 40-47).
void TerminalRenderer::MakeAttributeTable(const Frame& frame, bool blink_phase_on) {
  std::array<TerminalColour, 16> foreground_of{};
  std::array<TerminalColour, 8> background_of{};
  for (std::uint8_t number = 0; number < 16; ++number) {
    if (colour_mode_ == ColourMode::kPalette) {
      foreground_of[number] = PcToAnsiColour(number);
    } else {
      const Rgb8 colour = ComposeCell(Cell{' ', number}, frame.dac, true).foreground;
      foreground_of[number] = ToTerminalColour(colour, false);
      if (number < 8 && colour_mode_ == ColourMode::kStandard16)
        background_of[number] = ToTerminalColour(colour, true);
    }
    if (number < 8 && colour_mode_ != ColourMode::kStandard16)
      background_of[number] = foreground_of[number];
  }
  for (std::size_t attr = 0; attr < attribute_looks_.size(); ++attr) {
    AttributeLook& look = attribute_looks_[attr];
    look.background = background_of[(attr >> 4) & 7];
    look.glyph_visible = (attr & 0x80) == 0 || blink_phase_on;
    look.foreground = look.glyph_visible ? foreground_of[attr & 15] : look.background;
    look.glyph_shows = look.foreground != look.background;
  }
}

// Composes every cell and marks those that look different from what the terminal shows. A cell
// shows no glyph when it blinks in the off phase, when its character is blank, or when its
// foreground equals its background; it is then drawn as a blank, whose foreground is seen
// nowhere but under the cursor. In palette mode `entries_used` gets the terminal indexes that
// the screen shows, the surround's 0 among them.
int TerminalRenderer::ComposeWanted(const Frame& frame, int cursor_cell,
                                    std::uint16_t& entries_used) {
  const bool palette = colour_mode_ == ColourMode::kPalette;
  const bool narrow = character_set_ == CharacterSet::kAscii;
  const std::array<std::uint8_t, 256>& narrow_drawn_as = NarrowDrawnAs();
  unsigned used = 1;
  int changed = 0;
  for (int i = 0; i < kCellCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const Cell cell = frame.cells[at];
    const AttributeLook& look = attribute_looks_[cell.attr];
    WantedCell& wanted = wanted_[at];
    wanted.foreground = look.foreground;
    wanted.background = look.background;
    const bool glyph_shows = look.glyph_shows && !DrawnAsSpace(cell.ch);
    const std::uint8_t glyph = narrow ? narrow_drawn_as[cell.ch] : cell.ch;
    wanted.glyph = glyph_shows ? glyph : kBlank;
    wanted.foreground_matters = glyph_shows || i == cursor_cell;
    if (palette)
      used |=
          (1U << wanted.background) | (wanted.foreground_matters ? 1U << wanted.foreground : 0U);

    const ShownCell& shown = shown_[at];
    wanted.changed = shown.glyph != wanted.glyph || shown.background != wanted.background ||
                     (wanted.foreground_matters &&
                      (!shown.foreground_known || shown.foreground != wanted.foreground));
    changed += wanted.changed ? 1 : 0;
  }
  entries_used = static_cast<std::uint16_t>(used);
  return changed;
}

namespace {

// The colour that a terminal index stands for in palette mode: its text colour's DAC entry.
std::uint32_t PaletteColourOf(const Frame& frame, int index) {
  return PackRgb(
      ToRgb8(frame.dac[DacIndexForColour(AnsiToPcColour(static_cast<std::uint8_t>(index)))]));
}

}  // namespace

bool TerminalRenderer::PaletteNeedsSending(const Frame& frame, std::uint16_t entries_used) {
  for (int index = 0; index < 16; ++index) {
    if ((entries_used & (1U << index)) == 0) continue;
    const PaletteEntry& entry = palette_[static_cast<std::size_t>(index)];
    if (!entry.known || entry.colour != PaletteColourOf(frame, index)) return true;
  }
  return false;
}

// The entries that the screen shows and that changed, in one OSC 4, or one ESC ] P each on the
// Linux console.
void TerminalRenderer::SendPalette(const Frame& frame, std::uint16_t entries_used,
                                   OutputBuffer& out) {
  const bool one_sequence = palette_dialect_ == PaletteDialect::kOsc4;
  if (one_sequence) out.Append(kSetPaletteBegin);
  for (int index = 0; index < 16; ++index) {
    if ((entries_used & (1U << index)) == 0) continue;
    PaletteEntry& entry = palette_[static_cast<std::size_t>(index)];
    const std::uint32_t colour = PaletteColourOf(frame, index);
    if (entry.known && entry.colour == colour) continue;
    entry = PaletteEntry{true, colour};
    switch (palette_dialect_) {
      case PaletteDialect::kOsc4: AppendPaletteEntry(out, index, colour); break;
      case PaletteDialect::kOsc4EachEntry:
        out.Append(kSetPaletteBegin);
        AppendPaletteEntry(out, index, colour);
        out.Append(kStringTerminator);
        break;
      case PaletteDialect::kLinuxConsole: AppendLinuxPaletteEntry(out, index, colour); break;
    }
  }
  if (one_sequence) out.Append(kStringTerminator);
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
  bool line_drawing = line_drawing_;
  int cost = 0;
  for (int column = from_column; column < to_column && cost < limit; ++column) {
    const WantedCell& cell = wanted_[CellIndex(row, column)];
    cost += PenCost(cell, pen) + GlyphCost(cell.glyph, line_drawing);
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
  AppendGlyph(cell.glyph, out);
  shown_[index] = ShownCell{cell.glyph, pen_.foreground_known, pen_.foreground, cell.background};
  // In the terminal's last column the cursor stays, or waits to wrap where auto-wrap is on:
  // either way the next cell needs an absolute move.
  if (cursor_column_ >= terminal_columns_)
    cursor_known_ = false;
  else
    ++cursor_column_;
}

// One cell's glyph: its UTF-8 form, or its one byte, switching between ASCII and DEC line
// drawing where the byte means something else in the set selected.
void TerminalRenderer::AppendGlyph(std::uint8_t glyph, OutputBuffer& out) {
  if (character_set_ == CharacterSet::kUtf8) {
    out.Append(Cp437ToUtf8(glyph));
    return;
  }
  const NarrowGlyph narrow = Cp437ToNarrow(glyph);
  if (NeedsOtherSet(narrow, line_drawing_)) {
    out.Append(narrow.line_drawing ? kSelectLineDrawing : kSelectAscii);
    line_drawing_ = narrow.line_drawing;
  }
  out.Append(narrow.byte);
}

int TerminalRenderer::GlyphCost(std::uint8_t glyph, bool& line_drawing) const {
  if (character_set_ == CharacterSet::kUtf8) return static_cast<int>(Cp437ToUtf8(glyph).size());
  const NarrowGlyph narrow = Cp437ToNarrow(glyph);
  if (!NeedsOtherSet(narrow, line_drawing)) return 1;
  line_drawing = narrow.line_drawing;
  return 1 + static_cast<int>(kSelectAscii.size());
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
