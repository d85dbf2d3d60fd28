// Turns the bytes a terminal sends for key presses into the console's key codes, as a PC keyboard
// BIOS gives them: a plain key as its character code, an extended key (cursor keys, the editing
// block, F1-F12) as 0 and then its scan code.
//
// Pure: bytes in, events out, no clock. A key's escape sequence may arrive split over several
// reads, so the decoder keeps the unfinished part; an Esc byte alone could be the Esc key or the
// start of a sequence, and only time tells them apart: when no byte follows within
// kSequenceTimeout, the caller calls Timeout().
//
// What the decoder gives:
// - printable ASCII and other control bytes as themselves; 7Fh (Backspace on most terminals) as 8;
//   00h (Ctrl-Space) as 0 then 3, as the BIOS gives Ctrl-@;
// - Ctrl-C (03h) as a break request and Ctrl-Z (1Ah) as a suspend request;
// - key sequences in their CSI, SS3 and Linux console forms, with or without modifier parameters
//   (ESC[1;5A is Up, as ESC[A is), as 0 then the PC scan code;
// - a UTF-8 character that code page 437 has as its code page 437 code;
// - anything else a user can type (Alt with a key, a key without a PC code, a character outside
//   code page 437, malformed UTF-8) as one key with the scan code kUnknownKeyScanCode, so that it
//   still ends a wait for a key;
// - nothing at all for the terminal's replies and reports (cursor position, device attributes,
//   mode reports, control strings): they are not key presses.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ansicomic {

struct KeyEvent {
  enum class Kind : std::uint8_t { kKey, kExtendedKey, kBreak, kSuspend };
  Kind kind = Kind::kKey;
  std::uint8_t code = 0;  // the character code of kKey, the scan code of kExtendedKey
  friend bool operator==(KeyEvent, KeyEvent) = default;
};

// The scan code of a key the PC keyboard has no code for: ReadKey gives 0, then 0.
inline constexpr std::uint8_t kUnknownKeyScanCode = 0;

class KeyEventSink {
 public:
  virtual void OnKeyEvent(KeyEvent event) = 0;

 protected:
  ~KeyEventSink() = default;
};

class KeyDecoder {
 public:
  // A terminal writes a key's whole sequence at once, so its bytes come within microseconds of
  // each other even over a network; a person cannot press Esc and another key this fast.
  static constexpr std::chrono::milliseconds kSequenceTimeout{50};

  void Feed(std::span<const std::uint8_t> bytes, KeyEventSink& out);
  void Feed(std::uint8_t byte, KeyEventSink& out);

  // True while the bytes so far end inside a sequence that later bytes could complete.
  bool Pending() const { return state_ != State::kGround; }

  // No byte came for kSequenceTimeout: a lone Esc is the Esc key, an unfinished sequence one
  // unknown key.
  void Timeout(KeyEventSink& out);

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,         // after ESC
    kCsi,            // after ESC [
    kLinuxFunction,  // after ESC [ [ (the Linux console's F1-F5)
    kSs3,            // after ESC O
    kString,         // inside a control string (DCS, OSC, APC, PM, SOS): a reply
    kStringEscape,   // ESC inside a control string, maybe the start of its terminator
    kUtf8,           // inside a multi-byte UTF-8 character
  };

  void Ground(std::uint8_t byte, KeyEventSink& out);
  void Escape(std::uint8_t byte, KeyEventSink& out);
  void Csi(std::uint8_t byte, KeyEventSink& out);
  void Ss3(std::uint8_t byte, KeyEventSink& out);
  void Utf8(std::uint8_t byte, KeyEventSink& out);
  void FinishCsi(KeyEventSink& out);
  void FinishSequence(KeyEventSink& out);  // looks the collected sequence up in the key table
  void Collect(std::uint8_t byte);
  void Start(State state);

  // The sequence after ESC, as the key table spells it ("[A", "[1;5A", "OP", "[[A").
  std::array<char, 16> sequence_{};
  std::size_t sequence_length_ = 0;
  bool sequence_overflow_ = false;

  char32_t code_point_ = 0;
  int utf8_remaining_ = 0;
  char32_t utf8_minimum_ = 0;  // the smallest code point of this length; less is an overlong form

  State state_ = State::kGround;
};

}  // namespace ansicomic
