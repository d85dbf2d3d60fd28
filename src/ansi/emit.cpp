// Character output and the colour state of the interpreter.
//
// The select-graphic-rendition command only stores plain colours and flags; they are applied
// here, lazily, at the next character. Bold and blink are ORed into the stored foreground itself
// (8 and 16), and reverse video exchanges the stored foreground and background each time the
// pending flags are consumed, not once: so a second SGR under reverse swaps them back. Content
// written for this interpreter relies on exactly that, so it is kept.
#include "ansi/ansi.h"
#include "console/console.h"

namespace ansicomic {

ShortString EscBuffer;
std::int16_t SavedRow = -1;
std::int16_t SavedCol = -1;
std::int16_t FgColor = 7;
std::int16_t BgColor = 0;
bool ColorDirty = false;
bool BoldOn = false;
bool BlinkOn = false;
bool ReverseOn = false;
std::int16_t CurParam = 0;
std::int16_t CurCol = 0;
std::int16_t CurRow = 0;

void AnsiReset() {
  EscBuffer.clear();
  SavedRow = -1;
  SavedCol = -1;
  FgColor = 7;
  BgColor = 0;
  ColorDirty = false;
  BoldOn = false;
  BlinkOn = false;
  ReverseOn = false;
}

namespace {

void ApplyPendingAttributes() {
  if (!ColorDirty) return;
  if (BoldOn) FgColor |= 8;
  if (BlinkOn) FgColor |= 16;
  if (ReverseOn) std::swap(FgColor, BgColor);
  ColorDirty = false;
}

std::uint8_t LowByte(std::int16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

void AnsiEmit(std::uint8_t ch) {
  ApplyPendingAttributes();
  TextColor(LowByte(FgColor));
  TextBackground(LowByte(BgColor));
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
  if (x < 80) {
    do ++x;
    while (x % 8 != 0);
  }
  if (x == 80) x = 1;
  GotoXY(static_cast<std::uint8_t>(x), WhereY());
  if (x == 1) WriteLine();
}

// A backspace erases the cell left of the cursor; in column 1 it goes back to column 80 of the
// row above.
void AnsiBackspace() {
  if (WhereX() > 1) {
    WriteChar(8);
    WriteChar(32);
    WriteChar(8);
  } else if (WhereY() > 1) {
    GotoXY(80, static_cast<std::uint8_t>(WhereY() - 1));
    WriteChar(32);
    GotoXY(80, static_cast<std::uint8_t>(WhereY() - 1));
  }
}

}  // namespace ansicomic
