// The terminal renderer: the bytes that bring a terminal from what it shows now to a frame of the
// emulated display, the 80x25 screen centred in the terminal with a black surround.
//
// It is a pure function of (what the terminal shows, the new frame, the options) to bytes: no
// I/O, no terminal modes, no globals. It keeps its own record of every cell it has sent (glyph
// and colours as the terminal shows them), of the pen colours and of the terminal's cursor, and
// sends only the difference: cells whose glyph or visible colours changed, colour sequences only
// where the pen must change, cursor moves only where the next cell is not where the cursor
// stands. The terminal back end writes the bytes as the terminal takes them; the recorder writes
// them into a recording. Everything sent since the last Invalidate is enough for a fresh terminal
// to show the frame.
//
// What a cell shows comes from ComposeCell alone (through a table of the 256 attributes made
// once per frame), so a palette write that changes no 8-bit colour, or a fade step that changes
// no visible colour, sends nothing at all. In palette mode a fade step sends only the palette
// entries that the screen shows and that changed. A cell without a
// visible glyph (00h, 20h, a blinking cell in the off phase, a glyph in its own background's
// colour) is drawn as a space; its foreground is seen nowhere but under a visible cursor, which
// terminals draw in it, so a change of that foreground alone sends nothing either.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/frame.h"
#include "platform/terminal/colour_mode.h"
#include "platform/terminal/output_buffer.h"
#include "vga/colour.h"

namespace ansicomic {

struct RenderOptions {
  ColourMode colour_mode = ColourMode::kTrueColour;
  int standard_colours = 16;  // kStandard16 on a terminal of 8 colours uses only the first 8
  PaletteDialect palette_dialect = PaletteDialect::kOsc4;
  CharacterSet character_set = CharacterSet::kUtf8;
  int terminal_columns = 80, terminal_rows = 25;  // the terminal's size; must be >= 80x25
  bool blink_phase_on = true;                     // from BlinkPhaseOn(now)
  // Whether the terminal fills erased cells with the current background colour (terminfo's
  // `bce`; nearly all terminals do, GNU screen by default does not). Without it the renderer
  // never erases in colour: it draws every blank and the surround itself.
  bool back_colour_erase = true;
};

class TerminalRenderer {
 public:
  // Forget what the terminal shows: the next Render repaints everything, including the black
  // surround around the centred 80x25 screen (e.g. after a resize, a resume, or at start).
  // In palette mode the terminal's palette is forgotten too, and set again as the cells need it.
  void Invalidate() { terminal_known_ = false; }

  // Appends to `out` the bytes that bring the terminal from what it shows now to `frame`
  // (centred: origin column (cols-80)/2, row (rows-25)/2), wrapped in synchronized output
  // CSI ? 2026 h ... CSI ? 2026 l. Appends NOTHING at all when nothing visible changed.
  // Cursor: when frame.cursor_shape.Visible() the terminal cursor is shown (CSI ? 25 h) at the
  // console cursor's cell; otherwise hidden (CSI ? 25 l); only sent when it changes.
  // A terminal below 80x25 gets nothing (the caller shows its notice instead), and the next
  // Render at a usable size repaints everything; so does a change of size or colour mode.
  void Render(const Frame& frame, const RenderOptions& options, OutputBuffer& out);

 private:
  // A colour as the terminal is asked to show it: 0xRRGGBB in true colour, the palette index in
  // the other modes. Two cells look alike exactly when these are equal (in palette mode, given
  // the terminal's palette).
  using TerminalColour = std::uint32_t;

  struct WantedCell {
    std::uint8_t glyph = ' ';         // the code page 437 byte drawn; a blank is always 20h
    bool foreground_matters = false;  // false on a blank, whose foreground nothing shows
    bool changed = false;             // differs from what the terminal shows
    TerminalColour foreground = 0;
    TerminalColour background = 0;
  };
  struct ShownCell {
    std::uint8_t glyph = ' ';
    bool foreground_known = false;  // erased cells and blanks drawn with an unknown pen
    TerminalColour foreground = 0;
    TerminalColour background = 0;
  };
  struct Pen {
    bool foreground_known = false;
    bool background_known = false;
    TerminalColour foreground = 0;
    TerminalColour background = 0;
  };

  // What one attribute byte shows in this frame: the table is made once per frame, since every
  // cell with the same attribute composes alike.
  struct AttributeLook {
    TerminalColour foreground = 0;
    TerminalColour background = 0;
    bool glyph_visible = true;  // false in the off phase of a blinking attribute
    bool glyph_shows = true;    // visible, and not in the colour of its own background
  };
  struct StandInCacheEntry {
    bool valid = false;
    TerminalColour key = 0;  // 0xRRGGBB, and bit 24 for a background
    std::uint8_t index = 0;
  };
  // A palette entry of the terminal as palette mode last set it.
  struct PaletteEntry {
    bool known = false;
    TerminalColour colour = 0;  // 0xRRGGBB
  };

  static constexpr int kCellCount = kScreenColumns * kScreenRows;
  // A background no colour of ours has: the terminal's own default, after an erase in it.
  static constexpr TerminalColour kDefaultColour = 0xFF000000;

  void Forget(const RenderOptions& options);
  // Not in palette mode, whose cells name colour numbers, not colours.
  TerminalColour ToTerminalColour(Rgb8 colour, bool background);
  void MakeAttributeTable(const Frame& frame, bool blink_phase_on);
  int ComposeWanted(const Frame& frame, int cursor_cell, std::uint16_t& entries_used);
  bool PaletteNeedsSending(const Frame& frame, std::uint16_t entries_used);
  void SendPalette(const Frame& frame, std::uint16_t entries_used, OutputBuffer& out);
  bool CursorNeedsSending(bool visible, int row, int column) const;
  void ClearTerminal(OutputBuffer& out);
  void PaintSurround(OutputBuffer& out);
  void DrawChangedCells(OutputBuffer& out);

  void MoveTo(int row, int column, OutputBuffer& out);
  int RewriteCost(int row, int from_column, int to_column, int limit) const;
  bool TryErase(int row, int column, OutputBuffer& out, int& next_column);
  void WriteCell(int row, int column, OutputBuffer& out);
  void AppendGlyph(std::uint8_t glyph, OutputBuffer& out);
  int GlyphCost(std::uint8_t glyph, bool& line_drawing) const;
  void SetPen(bool set_foreground, TerminalColour foreground, bool set_background,
              TerminalColour background, OutputBuffer& out);
  int PenCost(const WantedCell& cell, const Pen& pen) const;

  bool terminal_known_ = false;
  std::array<WantedCell, kCellCount> wanted_{};
  std::array<ShownCell, kCellCount> shown_{};
  Pen pen_{};
  std::array<AttributeLook, 256> attribute_looks_{};
  std::array<PaletteEntry, 16> palette_{};  // by terminal index
  std::array<StandInCacheEntry, 64> stand_in_cache_{};
  ColourMode colour_mode_ = ColourMode::kTrueColour;
  int standard_colours_ = 16;
  PaletteDialect palette_dialect_ = PaletteDialect::kOsc4;
  CharacterSet character_set_ = CharacterSet::kUtf8;
  bool line_drawing_ = false;  // the DEC special graphics set is selected (kAscii only)
  bool back_colour_erase_ = true;
  int terminal_columns_ = 80;
  int terminal_rows_ = 25;
  int origin_column_ = 0;  // terminal column of screen column 1, minus one
  int origin_row_ = 0;
  // Where the terminal's cursor stands (terminal coordinates, 1-based), when known.
  bool cursor_known_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visibility_known_ = false;
  bool cursor_visible_ = false;
};

// The nearest of the xterm 256 colours for an 8-bit colour, by StandInDistance in OKLab (which
// keeps hues). Only the colour cube (16-231) and the grey ramp (232-255) are used: they are the
// same on every terminal, while the RGB of 0-15 differs from one terminal to the next.
std::uint8_t NearestXterm256(Rgb8 colour);

// The RGB of an xterm colour index; 0-15 as the VGA shows the standard colours.
Rgb8 Xterm256Colour(std::uint8_t index);

// The nearest of the first `count` (8 or 16) standard colours, as a terminal index 0-15.
std::uint8_t NearestStandardColour(Rgb8 colour, int count);

}  // namespace ansicomic
