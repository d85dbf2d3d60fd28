// The ANSI interpreter: turns a byte stream with escape sequences into console operations.
//
// It knows ESC[ followed by parameters (digits and ';') and one of the command letters
// A B C D H f J K m s u. Every other byte is a character for the screen, and a sequence that
// cannot be used is shown as the text that it was. Its state is a handful of module-level
// variables with program lifetime; there is exactly one interpreter, reset once at start-up.
#pragma once

#include <cstdint>

#include "console/short_string.h"

namespace ansicomic {

// The escape sequence received so far: empty (no sequence pending), ESC alone, or ESC[ with up
// to 48 parameter bytes.
extern ShortString EscBuffer;
extern std::int16_t SavedRow;  // position saved by ESC[s; -1 when nothing is saved
extern std::int16_t SavedCol;
extern std::int16_t FgColor;  // colours handed to the console before every character
extern std::int16_t BgColor;
extern bool ColorDirty;  // bold, blink and reverse still to be applied before the next character
extern bool BoldOn;
extern bool BlinkOn;
extern bool ReverseOn;
// Working variables of the commands; nothing depends on them between calls.
extern std::int16_t CurParam;
extern std::int16_t CurCol;
extern std::int16_t CurRow;

inline constexpr std::size_t kMaxSequenceBytes = 50;  // ESC, '[' and 48 parameter bytes

void AnsiReset();

// Character output through the colour state; used by AnsiFeed and for rejected sequences.
void AnsiEmit(std::uint8_t ch);

// AnsiFeed for ESC and for every byte while a sequence is pending.
void AnsiFeedEscOrSequenceByte(std::uint8_t ch);

// Takes the next byte of the stream. Nearly every byte of a page is an ordinary character with
// no sequence pending; that case is decided here, inline, and goes straight to AnsiEmit.
inline void AnsiFeed(std::uint8_t ch) {
  if (ch != 27 && EscBuffer.empty())
    AnsiEmit(ch);
  else
    AnsiFeedEscOrSequenceByte(ch);
}

void AnsiTab();
void AnsiBackspace();
void AnsiEmitLiteral(const ShortString& text);
std::int16_t AnsiNextParam(std::uint8_t cmd);

}  // namespace ansicomic
