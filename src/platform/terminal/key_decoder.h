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
// - Ctrl-C (03h) as a break request and Ctrl-Z (1Ah) as a suspend request, always: no sequence
//   can hold either byte, so it ends whatever sequence was being read;
// - key sequences in their CSI, SS3 and Linux console forms, with or without modifier parameters
//   (ESC[1;5A is Up, as ESC[A is), as 0 then the PC scan code;
// - a UTF-8 character that code page 437 has as its code page 437 code;
// - anything else a user can type (Alt with a key, a key without a PC code, a character outside
//   code page 437, malformed UTF-8) as one key with the scan code ScanCode::kUnknown, so that it
//   still ends a wait for a key;
// - nothing at all for the terminal's replies and reports: cursor position (ESC[row;columnR, any
//   row; xterm's F3 with a modifier, ESC[1;2R, has the same form and is lost), device attributes
//   and mode reports (ESC[? ..., ESC[> ..., ESC[ ... $y), focus in and out (ESC[I, ESC[O), window
//   reports (ESC[ ... t), status reports (ESC[ ... n), control strings (DCS, OSC, APC, PM, SOS).
//   They are not key presses. Those that are complete replies (a CSI report with a private
//   marker or an intermediate, a DCS or an OSC string) go to OnReply instead, for the start-up
//   queries that ask the terminal what it is (terminal_identity.h).
//
// A sequence that broke off, because a byte came that cannot be part of it, is given up: as one
// unknown key if it could have been a key, as nothing if it was a report, and the byte then
// counts on its own.
//
// Time: a person cannot type ESC [ and a parameter within 50 ms, nor ESC ] and text; when such a
// sequence stops short of its end for kSequenceTimeout, it was cut in transit, and the decoder
// waits for the rest without a timer (Pending() is false). When more bytes come and the sequence
// is still unfinished at the next silence, it is given up.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc_keys.h"
#include "platform/shared/input_event.h"
#include "platform/utf8_decoder.h"

namespace ansicomic {

// A terminal's reply: what followed ESC [ (parameters, intermediates and the final byte), or the
// text of a control string after ESC P or ESC ], without its terminator. `whole` is false when
// it was longer than the decoder keeps; `body` then holds its start.
struct TerminalReply {
  char introducer = '[';  // '[' CSI, 'P' DCS, ']' OSC
  std::string_view body;
  bool whole = true;
};

class KeyEventSink {
 public:
  virtual void OnInput(InputEvent input) = 0;  // a key, or the break request (Ctrl-C)
  // Ctrl-Z: the program is asked to stop. Dropped where it cannot (the start-up questions).
  virtual void OnSuspend() {}
  // Replies that nobody asked for, or that came too late, are dropped here.
  virtual void OnReply(const TerminalReply& /*reply*/) {}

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

  // True while a Timeout() would decide something: the bytes so far end inside a sequence that
  // later bytes could complete, and it is not one waiting for the rest that was cut in transit.
  bool Pending() const { return state_ != State::kGround && stall_ != Stall::kWaiting; }

  // True when every byte so far has been decided; false inside any unfinished sequence.
  bool Idle() const { return state_ == State::kGround; }

  // No byte came for kSequenceTimeout: a lone Esc is the Esc key, a sequence cut in transit waits
  // for its rest, any other unfinished sequence is given up.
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

  // How an unfinished sequence stands with time.
  enum class Stall : std::uint8_t {
    kNone,     // its bytes came together so far
    kWaiting,  // a silence cut it in transit; no timer until more bytes come
    kResumed,  // more bytes came after that; the next silence gives it up
  };

  void Ground(std::uint8_t byte, KeyEventSink& out);
  void Escape(std::uint8_t byte, KeyEventSink& out);
  void Csi(std::uint8_t byte, KeyEventSink& out);
  void LinuxFunction(std::uint8_t byte, KeyEventSink& out);
  void Ss3(std::uint8_t byte, KeyEventSink& out);
  void String(std::uint8_t byte, KeyEventSink& out);
  void StringEscape(std::uint8_t byte, KeyEventSink& out);
  void Utf8(std::uint8_t byte, KeyEventSink& out);
  void FinishCsi(char final_byte, KeyEventSink& out);
  void FinishSequence(KeyEventSink& out);  // looks the collected sequence up in the key table
  // The sequence so far can no longer be finished: one unknown key unless it was a report.
  void GiveUp(KeyEventSink& out);
  // GiveUp, then `byte`, which cannot belong to the sequence, on its own.
  void GiveUpBefore(std::uint8_t byte, KeyEventSink& out);
  bool CutInTransit() const;  // more than a person could have typed before the silence
  void Collect(std::uint8_t byte);
  void CollectReply(std::uint8_t byte);
  void Reply(KeyEventSink& out);  // the reply collected so far is complete
  void Start(State state);

  // The sequence after ESC, as the key table spells it ("[A", "[1;5A", "OP", "[[A").
  std::array<char, 16> sequence_{};
  std::size_t sequence_length_ = 0;
  bool sequence_overflow_ = false;
  // A reply's bytes, kept apart from sequence_ (which only needs to hold keys): DA1 lists a
  // dozen attributes, XTVERSION names a version, OSC 4 gives a colour.
  std::array<char, 96> reply_{};
  std::size_t reply_length_ = 0;
  bool reply_overflow_ = false;
  char introducer_ = '[';          // of the sequence or string being read
  bool report_ = false;            // what came so far is a terminal's report, never a key
  bool csi_parameters_ = false;    // a CSI sequence has parameter bytes
  bool csi_separator_ = false;     // ... among them ';' or ':', so more than one
  bool csi_intermediate_ = false;  // ... and an intermediate, after which no parameter may come
  Stall stall_ = Stall::kNone;

  Utf8Decoder utf8_;

  State state_ = State::kGround;
};

}  // namespace ansicomic
