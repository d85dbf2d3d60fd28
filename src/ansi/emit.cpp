// Character output and the colour state of the interpreter.
//
// The select-graphic-rendition command only stores plain colours and flags; they are applied
// here, lazily, at the next character. Bold and blink are ORed into the stored foreground itself
// (8 and 16), and reverse video exchanges the stored foreground and background each time the
// pending flags are consumed, not once: so a second SGR under reverse swaps them back. Content
// written for this interpreter relies on exactly that, so it is kept.
#include <utility>

#include "ansi/ansi.h"
#include "ansi/state.h"
#include "console/console.h"

namespace ansicomic {

AnsiState Ansi;

void AnsiReset() { Ansi = AnsiState{}; }

void AnsiApplyPendingColours() {
  std::int16_t fg = Ansi.FgColor;
  std::int16_t bg = Ansi.BgColor;
  if (Ansi.BoldOn) fg |= 8;
  if (Ansi.BlinkOn) fg |= 16;
  if (Ansi.ReverseOn) std::swap(fg, bg);
  SetColours(fg, bg);
  Ansi.ColorDirty = false;
}

void AnsiEmitControl(std::uint8_t ch) {
  switch (ch) {
    case 7:
      Sound(2000);
      Delay(75);
      NoSound();
      break;
    case 8: AnsiBackspace(); break;
    case 9: AnsiTab(); break;
    case 10:
    case 13:
      // Line moves take background 0, so a row scrolled in by a line feed is black.
      TextBackground(0);
      WriteChar(ch);
      break;
    case 11: GotoXY(1, 1); break;
    case 12:
      TextBackground(0);
      ClrScr();
      break;
    default: WriteChar(ch);
  }
}

// Tab stops are the multiples of 8 (columns 8, 16, ... 72); from column 72 on a tab ends the line.
void AnsiTab() {
  int x = WhereX();
  if (x < kAnsiColumns) {
    do ++x;
    while (x % kTabStopEvery != 0);
  }
  if (x == kAnsiColumns) x = 1;
  GotoXY(static_cast<std::uint8_t>(x), WhereY());
  if (x == 1) WriteLine();
}

// A backspace erases the cell left of the cursor; in column 1 it goes back to the last column of
// the row above.
void AnsiBackspace() {
  if (WhereX() > 1) {
    WriteChar(8);
    WriteChar(32);
    WriteChar(8);
  } else if (WhereY() > 1) {
    GotoXY(kAnsiColumns, static_cast<std::uint8_t>(WhereY() - 1));
    WriteChar(32);
    GotoXY(kAnsiColumns, static_cast<std::uint8_t>(WhereY() - 1));
  }
}

}  // namespace ansicomic
