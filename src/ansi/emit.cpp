// Character output and the colour state of the interpreter.
//
// The select-graphic-rendition command only stores plain colours and flags; they are applied
// here, lazily, at the next character. Bold and blink are ORed into the stored foreground itself
// (8 and 16), and reverse video exchanges the stored foreground and background each time the
// pending flags are consumed, not once: so a second SGR under reverse swaps them back. Content
// written for this interpreter relies on exactly that, so it is kept.
#include <utility>

#include "ansi/ansi.h"
#include "ansi/internal.h"
#include "console/console.h"

namespace ansicomic {

namespace {

constexpr int kTabStopEvery = 8;  // tab stops at columns 8, 16, ... 72

// The first two steps of every AnsiEmit: the pending flags applied to the stored colours, then
// the console given those colours.
void UseColourState() {
  if (Ansi.ColorDirty) {
    if (Ansi.BoldOn) Ansi.FgColor |= 8;
    if (Ansi.BlinkOn) Ansi.FgColor |= 16;
    if (Ansi.ReverseOn) std::swap(Ansi.FgColor, Ansi.BgColor);
    Ansi.ColorDirty = false;
  }
  // Only the low byte of each goes to the console.
  TextColor(static_cast<std::uint8_t>(Ansi.FgColor & 0xFF));
  TextBackground(static_cast<std::uint8_t>(Ansi.BgColor & 0xFF));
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

}  // namespace

AnsiState Ansi;

void AnsiReset() { Ansi = AnsiState{}; }

void AnsiEmit(std::uint8_t ch) {
  UseColourState();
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

void AnsiEmitLiteral(std::span<const std::uint8_t> text) {
  for (std::uint8_t ch : text) AnsiEmit(ch);
}

void AnsiEmitLiteral(const ShortString& text) {
  AnsiEmitLiteral(std::span(text.begin(), text.end()));
}

// None of these bytes changes the colour state, so after the first they would all set the
// console to the same colours again: the console writes them as one run.
std::size_t AnsiEmitGlyphs(std::span<const std::uint8_t> text) {
  if (text.empty() || !DrawsGlyph(text.front())) return 0;
  UseColourState();
  return WriteGlyphs(text, kAnsiEscape);
}

}  // namespace ansicomic
