// The ANSI interpreter: turns a byte stream with escape sequences into console operations.
//
// It knows ESC[ followed by parameters (digits and ';') and one of the command letters
// A B C D H f J K m s u. Every other byte is a character for the screen, and a sequence that
// cannot be used is shown as the text that it was. Its whole state is one AnsiState with program
// lifetime, `Ansi`: there is exactly one interpreter, reset once at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/console.h"
#include "console/short_string.h"

namespace ansicomic {

inline constexpr std::uint8_t kAnsiEscape = 27;       // ESC
inline constexpr std::size_t kMaxSequenceBytes = 50;  // ESC, '[' and 48 parameter bytes

// Where the parser stands; it always matches what EscBuffer holds.
enum class AnsiPhase : std::uint8_t {
  kIdle,      // EscBuffer empty: bytes are characters
  kEscape,    // EscBuffer holds ESC alone
  kSequence,  // EscBuffer holds ESC[ and up to 48 parameter bytes
};

struct AnsiState {
  // The escape sequence received so far: empty (no sequence pending), ESC alone, or ESC[ with up
  // to 48 parameter bytes.
  ShortString EscBuffer;
  std::int16_t SavedRow = -1;  // position saved by ESC[s; -1 when nothing is saved
  std::int16_t SavedCol = -1;
  // The colours handed to the console before every character. Bold and blink are ORed into
  // FgColor (8 and 16) when the pending flags are applied, so both hold 0 to 31.
  std::int16_t FgColor = 7;
  std::int16_t BgColor = 0;
  bool ColorDirty = false;  // bold, blink and reverse still to be applied before the next character
  bool BoldOn = false;
  bool BlinkOn = false;
  bool ReverseOn = false;

  // Derived from the above, kept in step by the interpreter itself so that the common path need
  // not work them out again for every byte:
  AnsiPhase Phase = AnsiPhase::kIdle;
  // TextAttr as TextColor(FgColor) and then TextBackground(BgColor) leave it, whatever it was.
  std::uint8_t EmitAttr = 0x07;
  // While a command reads its parameters: the index in EscBuffer of the first one not yet read.
  // The parameters read so far count as deleted from EscBuffer (the buffer is emptied when the
  // command ends), so "position 3" is this index.
  std::uint8_t ParamStart = 2;
  // One past the last digit in EscBuffer (0 when it holds none): a read finds a parameter only
  // while a digit lies at ParamStart or after it.
  std::uint8_t DigitsEnd = 0;

  friend bool operator==(const AnsiState&, const AnsiState&) = default;
};

extern AnsiState Ansi;

void AnsiReset();

// Applies bold, blink and reverse to the stored colours: the first step of AnsiEmit while
// ColorDirty is set.
void AnsiApplyPendingColours();
// AnsiEmit for the bytes 0 to 13, after the colours are set.
void AnsiEmitControl(std::uint8_t ch);

// Character output through the colour state; used by AnsiFeed and for rejected sequences.
// Before every byte the console's colours become the interpreter's, so colours that other code
// set on the console never leak into interpreted text.
inline void AnsiEmit(std::uint8_t ch) {
  if (Ansi.ColorDirty) AnsiApplyPendingColours();
  TextAttr = Ansi.EmitAttr;
  if (ch > 13)
    WriteChar(ch);
  else
    AnsiEmitControl(ch);
}

// AnsiFeed for ESC and for every byte while a sequence is pending.
void AnsiFeedSequenceByte(std::uint8_t ch);

// Takes the next byte of the stream. Nearly every byte of a page is an ordinary character with
// no sequence pending; that case is decided here, inline, and goes straight to AnsiEmit.
inline void AnsiFeed(std::uint8_t ch) {
  if (Ansi.Phase == AnsiPhase::kIdle && ch != kAnsiEscape)
    AnsiEmit(ch);
  else
    AnsiFeedSequenceByte(ch);
}

// AnsiFeed for each byte of `bytes`, first to last, to the same effect as one call per byte:
// the page presenter feeds its lines this way. Runs of ordinary characters with no sequence
// pending go to the console together, and runs of parameter bytes into EscBuffer together.
void AnsiFeed(std::span<const std::uint8_t> bytes);
void AnsiFeed(const ShortString& line);

void AnsiTab();
void AnsiBackspace();
void AnsiEmitLiteral(const ShortString& text);
std::int16_t AnsiNextParam(std::uint8_t cmd);

}  // namespace ansicomic
