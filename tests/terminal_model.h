// What a terminal must show for a frame of the emulated display, as the model composes it
// (ComposeCell), and where a libvterm screen differs from that: the renderer's tests and its
// fuzz target judge its bytes by this.
#pragma once

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "platform/frame.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/renderer.h"
#include "vga/colour.h"
#include "vga/cp437.h"
#include "vterm_terminal.h"

namespace ansicomic::testing {

inline int OriginColumn(const RenderOptions& options) {
  return (options.terminal_columns - 80) / 2;
}
inline int OriginRow(const RenderOptions& options) { return (options.terminal_rows - 25) / 2; }

// How one model cell looks on a terminal in `mode`: its colours in the terminal's terms, and
// whether a glyph shows at all (not in a blink's off phase, not blank, not drawn in the colour
// of its own background).
struct Look {
  bool glyph_shows = false;
  char32_t ch = U' ';
  Rgb8 foreground;
  Rgb8 background;
  // In a blink's off phase the foreground is the background (ComposeCell): on the terminal, the
  // background's own stand-in, which among the standard colours is one of the first 8.
  bool foreground_is_background = false;
};

// The xterm index that the renderer must pick for a colour (256-colour and standard-colour
// modes; a background has only the first 8 standard colours). Remembered: the search is slow.
inline int StandInIndex(Rgb8 colour, ColourMode mode, bool background) {
  static std::map<std::tuple<std::uint32_t, ColourMode, bool>, int> known;
  const auto key = std::make_tuple(PackRgb(colour), mode, background);
  const auto found = known.find(key);
  if (found != known.end()) return found->second;
  const int index = mode == ColourMode::kPalette256
                        ? NearestXterm256(colour)
                        : NearestStandardColour(colour, background ? 8 : 16);
  known.emplace(key, index);
  return index;
}

inline bool SameOnTerminal(Rgb8 a, bool a_background, Rgb8 b, bool b_background, ColourMode mode) {
  if (mode == ColourMode::kTrueColour || mode == ColourMode::kPalette) return a == b;
  return StandInIndex(a, mode, a_background) == StandInIndex(b, mode, b_background);
}

// The DEC special graphics bytes that the charset table uses, as a VT100 draws them.
inline char32_t DecLineDrawing(char byte) {
  constexpr std::string_view kBytes = "jklmnqtuvwx";
  constexpr char32_t kLines[] = {U'┘', U'┐', U'┌', U'└', U'┼', U'─', U'├', U'┤', U'┴', U'┬', U'│'};
  const std::size_t at = kBytes.find(byte);
  return at == std::string_view::npos ? U'?' : kLines[at];
}

// What a terminal shows for a code page 437 byte in the character set.
inline char32_t ShownCharacter(std::uint8_t cp437, CharacterSet set) {
  if (set == CharacterSet::kUtf8) return Cp437ToUnicode(cp437);
  const NarrowGlyph narrow = Cp437ToNarrow(cp437);
  return narrow.line_drawing ? DecLineDrawing(narrow.byte) : static_cast<char32_t>(narrow.byte);
}

inline Look LookOf(Cell cell, const DacPalette& dac, const RenderOptions& options) {
  const CellColours colours = ComposeCell(cell, dac, options.blink_phase_on);
  Look look;
  look.foreground = colours.foreground;
  look.background = colours.background;
  look.ch = ShownCharacter(cell.ch, options.character_set);
  // In palette mode the cell names colour numbers: a glyph shows unless both are one number.
  const bool same_colour = options.colour_mode == ColourMode::kPalette
                               ? (cell.attr & 15) == ((cell.attr >> 4) & 7)
                               : SameOnTerminal(colours.foreground, false, colours.background, true,
                                                options.colour_mode);
  look.glyph_shows = colours.glyph_visible && Cp437ToUnicode(cell.ch) != U' ' && !same_colour;
  look.foreground_is_background = !colours.glyph_visible;
  if (!look.glyph_shows) look.ch = U' ';
  return look;
}

// Whether two frames look the same on the terminal: same glyphs and colours where they show,
// same backgrounds, same cursor (its position counting only while it is visible), and in palette
// mode the same colour 0, in which the surround is drawn. Each frame has its own options, for
// the blink phase.
inline bool LookAlike(const Frame& a, const RenderOptions& options_a, const Frame& b,
                      const RenderOptions& options_b) {
  const RenderOptions& options = options_b;
  if (options.colour_mode == ColourMode::kPalette && !(a.dac[0] == b.dac[0])) return false;
  if (a.cursor_shape.Visible() != b.cursor_shape.Visible()) return false;
  const bool cursor = a.cursor_shape.Visible();
  if (cursor && (a.cursor_column != b.cursor_column || a.cursor_row != b.cursor_row)) return false;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    const Look look_a = LookOf(a.cells[static_cast<std::size_t>(i)], a.dac, options_a);
    const Look look_b = LookOf(b.cells[static_cast<std::size_t>(i)], b.dac, options_b);
    const bool under_cursor =
        cursor && i == (a.cursor_row - 1) * kScreenColumns + (a.cursor_column - 1);
    const bool foreground_seen = look_a.glyph_shows || under_cursor;
    if (look_a.glyph_shows != look_b.glyph_shows || look_a.ch != look_b.ch ||
        !SameOnTerminal(look_a.background, true, look_b.background, true, options.colour_mode) ||
        (foreground_seen &&
         !SameOnTerminal(look_a.foreground, look_a.foreground_is_background, look_b.foreground,
                         look_b.foreground_is_background, options.colour_mode)))
      return false;
  }
  return true;
}

inline std::string Describe(Rgb8 colour) {
  std::ostringstream text;
  text << int{colour.red} << ',' << int{colour.green} << ',' << int{colour.blue};
  return text.str();
}

// Whether the terminal's colour is the model's: the same RGB in true colour, the nearest xterm
// index in 256-colour mode; never the terminal's default colour. Where it is not, `seen` says
// what the terminal has instead.
inline bool ShowsColour(const VtermTerminal& terminal, VTermColor colour, Rgb8 model,
                        ColourMode mode, bool background, std::string& seen) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    seen = "default";
    return false;
  }
  if (mode != ColourMode::kTrueColour) {
    if (!VTERM_COLOR_IS_INDEXED(&colour)) {
      seen = "rgb " + Describe(terminal.ToRgb(colour));
      return false;
    }
    const bool shows = mode == ColourMode::kPalette
                           ? colour.indexed.idx < 16 && terminal.ToRgb(colour) == model
                           : colour.indexed.idx == StandInIndex(model, mode, background);
    if (!shows)
      seen = "index " + std::to_string(colour.indexed.idx) + " showing " +
             Describe(terminal.ToRgb(colour));
    return shows;
  }
  const bool shows = VTERM_COLOR_IS_RGB(&colour) && terminal.ToRgb(colour) == model;
  if (!shows) seen = VTERM_COLOR_IS_RGB(&colour) ? Describe(terminal.ToRgb(colour)) : "an index";
  return shows;
}

// Every terminal cell against the frame: the screen at the centre, black blanks around it, no
// attribute left on, every glyph one cell wide, the cursor where and as the frame has it.
// Returns the first few differences, or "" when the terminal shows the frame.
inline std::string Differences(const VtermTerminal& terminal, const Frame& frame,
                               const RenderOptions& options) {
  std::ostringstream text;
  int count = 0;
  auto report = [&](int row, int column, const std::string& what) {
    if (++count <= 6)
      text << "terminal row " << row << " column " << column << ": " << what << "\n";
  };
  const int origin_row = OriginRow(options);
  const int origin_column = OriginColumn(options);
  const bool cursor_visible = frame.cursor_shape.Visible();
  for (int row = 0; row < terminal.Rows(); ++row) {
    for (int column = 0; column < terminal.Columns(); ++column) {
      const VtermTerminal::CellView seen = terminal.At(row, column);
      const int screen_row = row - origin_row;
      const int screen_column = column - origin_column;
      const bool on_screen = screen_row >= 0 && screen_row < kScreenRows && screen_column >= 0 &&
                             screen_column < kScreenColumns;
      Look want;  // the surround: a blank on black; in palette mode on colour 0, the border
      if (options.colour_mode == ColourMode::kPalette) want.background = ToRgb8(frame.dac[0]);
      bool foreground_seen = false;
      if (on_screen) {
        want = LookOf(frame.At(screen_column + 1, screen_row + 1), frame.dac, options);
        foreground_seen =
            want.glyph_shows || (cursor_visible && frame.cursor_row == screen_row + 1 &&
                                 frame.cursor_column == screen_column + 1);
      }
      std::string colour;
      if (want.glyph_shows ? seen.ch != want.ch : !seen.Blank())
        report(row, column,
               "shows U+" + std::to_string(seen.ch) + ", wants U+" + std::to_string(want.ch));
      if (seen.width != 1) report(row, column, "width " + std::to_string(seen.width));
      if (!ShowsColour(terminal, seen.background, want.background, options.colour_mode, true,
                       colour))
        report(row, column, "background " + colour + ", wants " + Describe(want.background));
      if (foreground_seen &&
          !ShowsColour(terminal, seen.foreground, want.foreground, options.colour_mode,
                       want.foreground_is_background, colour))
        report(row, column, "foreground " + colour + ", wants " + Describe(want.foreground));
      if (seen.attrs.bold || seen.attrs.underline || seen.attrs.reverse || seen.attrs.blink)
        report(row, column, "an attribute is on");
    }
  }
  if (terminal.CursorVisible() != cursor_visible)
    text << "cursor " << (cursor_visible ? "hidden" : "shown") << "\n";
  const VTermPos cursor = terminal.Cursor();
  if (cursor_visible && (cursor.row != origin_row + frame.cursor_row - 1 ||
                         cursor.col != origin_column + frame.cursor_column - 1))
    text << "cursor at row " << cursor.row << " column " << cursor.col << "\n";
  if (count > 6) text << "... " << count << " differences\n";
  return text.str();
}

// Whether the bytes hold an erase of characters (ECH) or of a line (EL).
inline bool ErasesCharactersOrLines(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                  bytes[end] == ';' || bytes[end] == '?'))
      ++end;
    if (end < bytes.size() && (bytes[end] == 'X' || bytes[end] == 'K')) return true;
  }
  return false;
}

}  // namespace ansicomic::testing
