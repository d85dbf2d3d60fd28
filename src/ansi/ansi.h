// The ANSI interpreter: turns a byte stream with escape sequences into console operations.
//
// It knows ESC[ followed by parameters (digits and ';') and one of the command letters
// A B C D H f J K m s u. Every other byte is a character for the screen, and a sequence that
// cannot be used is shown as the text that it was. Its whole state is one AnsiState with program
// lifetime, `Ansi`: there is exactly one interpreter, reset once at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/short_string.h"

namespace ansicomic {

inline constexpr std::size_t kMaxSequenceBytes = 50;  // ESC, '[' and 48 parameter bytes
inline constexpr std::size_t kMaxParameters = kMaxSequenceBytes - 2;

// The parameters of the sequence being received, taken in as its bytes arrive, so that the
// command finds them ready. They are the parameter bytes cut at each ';' and read left to
// right: an empty one is 0, and the trailing ones in which no digit follows give nothing. A
// parameter has one or two digits; the first one of three or more ends what a command can read.
struct AnsiParams {
  std::array<std::uint8_t, kMaxParameters> values{};  // 0 to 99 each
  // How many a command can read: up to the last one with a digit, and only those before the
  // first that is too long.
  std::uint8_t count = 0;
  // Where in EscBuffer the first parameter of three or more digits begins; 0 when none has come.
  std::uint8_t too_long_at = 0;
  std::uint8_t receiving = 0;  // the parameter that the next digit belongs to
  std::uint8_t digits = 0;     // the digits it has so far (counted up to 3)

  friend bool operator==(const AnsiParams&, const AnsiParams&) = default;
};

struct AnsiState {
  // The escape sequence received so far: empty (no sequence pending), ESC alone, or ESC[ with up
  // to 48 parameter bytes. A rejected sequence is shown from here as the text that it was.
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
  AnsiParams Params;  // those of EscBuffer; all zero while it holds no ESC[

  friend bool operator==(const AnsiState&, const AnsiState&) = default;
};

extern AnsiState Ansi;

void AnsiReset();

// Takes the next bytes of the stream. Any cut of a stream into spans, one byte each included,
// comes to the same: a sequence that one span leaves unfinished goes on in the next.
void AnsiFeed(std::span<const std::uint8_t> bytes);
void AnsiFeed(std::uint8_t ch);
void AnsiFeed(const ShortString& line);

}  // namespace ansicomic
