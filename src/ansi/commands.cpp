// The commands of the eleven command letters, each given the parameters that the parser took
// in while the sequence arrived.
//
// A command reads its parameters left to right with AnsiNextParam, only as many as it needs;
// the rest are dropped. A parameter of three or more digits ends the reading: when a command
// comes to it, what is left of the sequence from it on is shown as text, in the colour state
// that the parameters read before it have made, and the command goes on as if it were missing.
// So ESC[1;200m shows ESC[200m in bold, ESC[5;100H shows ESC[100H and then moves the cursor to
// row 5, and ESC[2;100J clears the screen without showing anything.
#include <array>
#include <cstddef>
#include <span>

#include "ansi/ansi.h"
#include "ansi/internal.h"
#include "console/console.h"

namespace ansicomic {

namespace {

// SGR colour parameters 30-37 / 40-47 in ANSI order, as PC colour numbers.
constexpr std::array<std::int16_t, 8> kAnsiToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// A command's reading of its parameters.
struct ParamReader {
  const AnsiParams& params;
  const ShortString& held;  // ESC, '[' and the parameter bytes
  std::uint8_t cmd;
  std::size_t next = 0;
};

// ESC, '[', the parameter bytes from the one that is too long on, and the command letter.
void ShowRestAsText(const ParamReader& reader) {
  AnsiEmit(kAnsiEscape);
  AnsiEmit('[');
  AnsiEmitLiteral(std::span(reader.held.begin() + reader.params.too_long_at, reader.held.end()));
  AnsiEmit(reader.cmd);
}

// The next parameter, 0 to 99, or -1 when there is none.
std::int16_t AnsiNextParam(ParamReader& reader) {
  const std::size_t n = reader.next++;
  if (n < reader.params.count) return reader.params.values[n];
  if (n == reader.params.count && reader.params.too_long_at != 0) ShowRestAsText(reader);
  return -1;
}

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

int ParamOrOne(ParamReader& reader) {
  const int n = AnsiNextParam(reader);
  return n == -1 ? 1 : n;
}

void CursorUp(ParamReader& reader) {
  const int n = ParamOrOne(reader);
  GotoXY(WhereX(), Byte(WhereY() - n < 1 ? 1 : WhereY() - n));
}

void CursorDown(ParamReader& reader) {
  const int n = ParamOrOne(reader);
  GotoXY(WhereX(), Byte(WhereY() + n > kAnsiRows ? kAnsiRows : WhereY() + n));
}

void CursorForward(ParamReader& reader) {
  const int n = ParamOrOne(reader);
  GotoXY(Byte(WhereX() + n > kAnsiColumns ? kAnsiColumns : WhereX() + n), WhereY());
}

void CursorBack(ParamReader& reader) {
  const int n = ParamOrOne(reader);
  GotoXY(Byte(WhereX() - n < 1 ? 1 : WhereX() - n), WhereY());
}

// Row first, then column; a value below 1 (none, or 0) becomes 1.
void CursorPosition(ParamReader& reader) {
  int row = AnsiNextParam(reader);
  int column = AnsiNextParam(reader);
  if (row < 1) row = 1;
  if (column < 1) column = 1;
  if (column > kAnsiColumns || row > kAnsiRows) return;  // a target off the screen is ignored
  GotoXY(Byte(column), Byte(row));
}

// Blanks whole rows from `top` to `bottom` with background 0 through a temporary window, then
// puts the full-screen window and the cursor back.
void EraseRows(int top, int bottom) {
  const std::uint8_t column = WhereX();
  const std::uint8_t row = WhereY();
  Window(1, Byte(top), kAnsiColumns, Byte(bottom));
  TextBackground(0);
  ClrScr();
  Window(1, 1, kAnsiColumns, kAnsiRows);
  GotoXY(column, row);
}

void EraseDisplay(ParamReader& reader) {
  switch (AnsiNextParam(reader)) {
    case 2:
      TextBackground(0);
      ClrScr();
      break;
    case 0: EraseRows(WhereY(), kAnsiRows); break;
    case 1: EraseRows(1, WhereY()); break;
    default: break;  // ESC[J with no parameter, and every other value, do nothing
  }
}

void EraseLine() {
  TextBackground(0);
  ClrEol();
}

void ResetRendition() {
  Ansi.FgColor = 7;
  Ansi.BgColor = 0;
  Ansi.BoldOn = false;
  Ansi.BlinkOn = false;
  Ansi.ReverseOn = false;
}

void SelectGraphicRendition(ParamReader& reader) {
  if (reader.held.size() == 2) ResetRendition();  // ESC[m, without even a ';'
  for (;;) {
    const std::int16_t n = AnsiNextParam(reader);
    switch (n) {
      case -1: return;
      case 0:
        ResetRendition();  // leaves ColorDirty as it is
        continue;
      case 1: Ansi.BoldOn = true; break;
      case 5: Ansi.BlinkOn = true; break;
      case 7: Ansi.ReverseOn = true; break;
      default:
        if (n < 30 || n > 47) continue;  // not one of ours: nothing changes
        if (n <= 37)
          Ansi.FgColor = kAnsiToPcColour[static_cast<std::size_t>(n - 30)];
        else if (n >= 40)
          Ansi.BgColor = kAnsiToPcColour[static_cast<std::size_t>(n - 40)];
        break;  // 38 and 39 change no colour, yet set ColorDirty like the others
    }
    Ansi.ColorDirty = true;
  }
}

void SaveCursor() {
  Ansi.SavedRow = WhereY();
  Ansi.SavedCol = WhereX();
}

// A saved position serves one restore only.
void RestoreCursorPosition() {
  if (Ansi.SavedRow > -1) GotoXY(Byte(Ansi.SavedCol), Byte(Ansi.SavedRow));
  Ansi.SavedRow = -1;
  Ansi.SavedCol = -1;
}

}  // namespace

void AnsiDispatch(std::uint8_t cmd, const AnsiParams& params, const ShortString& held) {
  ParamReader reader{params, held, cmd};
  switch (cmd) {
    case 'A': CursorUp(reader); break;
    case 'B': CursorDown(reader); break;
    case 'C': CursorForward(reader); break;
    case 'D': CursorBack(reader); break;
    case 'H':
    case 'f': CursorPosition(reader); break;
    case 'J': EraseDisplay(reader); break;
    case 'K': EraseLine(); break;
    case 'm': SelectGraphicRendition(reader); break;
    case 's': SaveCursor(); break;
    case 'u': RestoreCursorPosition(); break;
    default: break;
  }
}

}  // namespace ansicomic
