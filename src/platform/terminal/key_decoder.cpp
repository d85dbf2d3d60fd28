#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "video/cp437.h"

namespace ansicomic {

namespace {

// Key sequences as they follow ESC, after modifier parameters have been dropped, and the PC
// scan code of each. Where terminals disagree, every form is listed: xterm and VT220 (CSI and
// SS3), rxvt (ESC[7~ Home, ESC[8~ End) and the Linux console (ESC[[A to ESC[[E for F1-F5).
struct SequenceKey {
  std::string_view sequence;
  std::uint8_t scan_code;
};

// clang-format off
constexpr SequenceKey kSequenceKeys[] = {
    {"[A", 72},   {"OA", 72},   {"[B", 80},   {"OB", 80},    // Up, Down
    {"[C", 77},   {"OC", 77},   {"[D", 75},   {"OD", 75},    // Right, Left
    {"[H", 71},   {"OH", 71},   {"[1~", 71},  {"[7~", 71},   // Home
    {"[F", 79},   {"OF", 79},   {"[4~", 79},  {"[8~", 79},   // End
    {"[5~", 73},  {"[6~", 81},  {"[2~", 82},  {"[3~", 83},   // PgUp, PgDn, Ins, Del
    {"OP", 59},   {"OQ", 60},   {"OR", 61},   {"OS", 62},    // F1-F4, SS3 form
    {"[P", 59},   {"[Q", 60},   {"[R", 61},   {"[S", 62},    // F1-F4 with modifiers
    {"[11~", 59}, {"[12~", 60}, {"[13~", 61}, {"[14~", 62},  // F1-F4, VT220 form
    {"[[A", 59},  {"[[B", 60},  {"[[C", 61},  {"[[D", 62},   // F1-F4, Linux console
    {"[[E", 63},  {"[15~", 63},                              // F5
    {"[17~", 64}, {"[18~", 65}, {"[19~", 66}, {"[20~", 67},  // F6-F9
    {"[21~", 68}, {"[23~", 133}, {"[24~", 134},              // F10-F12
};
// clang-format on

// Bytes inside a CSI sequence, by ECMA-48's classes.
bool IsParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsPrivateMarker(std::uint8_t byte) { return byte >= 0x3C && byte <= 0x3F; }
bool IsIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBel = 0x07;

void Key(KeyEventSink& out, std::uint8_t code) { out.OnKeyEvent({KeyEvent::Kind::kKey, code}); }
void ExtendedKey(KeyEventSink& out, std::uint8_t scan_code) {
  out.OnKeyEvent({KeyEvent::Kind::kExtendedKey, scan_code});
}
void UnknownKey(KeyEventSink& out) { ExtendedKey(out, kUnknownKeyScanCode); }

// A control byte or ASCII character typed on its own.
void SingleByteKey(std::uint8_t byte, KeyEventSink& out) {
  switch (byte) {
    case 0x00: ExtendedKey(out, 3); break;  // Ctrl-@, as the BIOS gives it
    case 0x03: out.OnKeyEvent({KeyEvent::Kind::kBreak, 0}); break;
    case 0x1A: out.OnKeyEvent({KeyEvent::Kind::kSuspend, 0}); break;
    case 0x7F: Key(out, 8); break;  // Backspace as most terminals send it
    default: Key(out, byte); break;
  }
}

void LookUpKey(std::string_view sequence, KeyEventSink& out) {
  const auto* found =
      std::find_if(std::begin(kSequenceKeys), std::end(kSequenceKeys),
                   [&](const SequenceKey& key) { return key.sequence == sequence; });
  ExtendedKey(out, found != std::end(kSequenceKeys) ? found->scan_code : kUnknownKeyScanCode);
}

}  // namespace

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, KeyEventSink& out) {
  for (std::uint8_t byte : bytes) Feed(byte, out);
}

void KeyDecoder::Feed(std::uint8_t byte, KeyEventSink& out) {
  switch (state_) {
    case State::kGround: Ground(byte, out); break;
    case State::kEscape: Escape(byte, out); break;
    case State::kCsi: Csi(byte, out); break;
    case State::kLinuxFunction:
      if (IsFinalByte(byte)) {
        Collect(byte);
        FinishSequence(out);
      } else {
        UnknownKey(out);
        Start(State::kGround);
        Ground(byte, out);
      }
      break;
    case State::kSs3: Ss3(byte, out); break;
    case State::kString:
      if (byte == kBel) state_ = State::kGround;
      if (byte == kEsc) state_ = State::kStringEscape;
      break;
    case State::kStringEscape:
      // ESC \ ends the string; any other ESC inside it is taken as part of it.
      state_ = byte == '\\' ? State::kGround : State::kString;
      break;
    case State::kUtf8: Utf8(byte, out); break;
  }
}

void KeyDecoder::Timeout(KeyEventSink& out) {
  switch (state_) {
    case State::kGround: return;
    case State::kEscape: Key(out, kEsc); break;
    default: UnknownKey(out); break;  // someone typed the start of a sequence, e.g. Alt-[
  }
  Start(State::kGround);
}

void KeyDecoder::Start(State state) {
  state_ = state;
  sequence_length_ = 0;
  sequence_overflow_ = false;
}

void KeyDecoder::Collect(std::uint8_t byte) {
  if (sequence_length_ == sequence_.size()) {
    sequence_overflow_ = true;
    return;
  }
  sequence_[sequence_length_++] = static_cast<char>(byte);
}

void KeyDecoder::Ground(std::uint8_t byte, KeyEventSink& out) {
  if (byte == kEsc) {
    Start(State::kEscape);
  } else if (byte < 0x80) {
    SingleByteKey(byte, out);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // A UTF-8 lead byte: 110xxxxx, 1110xxxx or 11110xxx.
    utf8_remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8_minimum_ = utf8_remaining_ == 3 ? 0x10000 : utf8_remaining_ == 2 ? 0x800 : 0x80;
    code_point_ = byte & (0x3F >> utf8_remaining_);
    Start(State::kUtf8);
  } else {
    UnknownKey(out);  // a stray continuation byte, or one UTF-8 never uses
  }
}

void KeyDecoder::Escape(std::uint8_t byte, KeyEventSink& out) {
  // clang-format off
  switch (byte) {
    case '[': Start(State::kCsi); Collect(byte); return;
    case 'O': Start(State::kSs3); Collect(byte); return;
    case 'P': case ']': case '_': case '^': case 'X': Start(State::kString); return;
    case kEsc: Key(out, kEsc); Start(State::kEscape); return;  // Esc pressed twice
    default: break;
  }
  // clang-format on
  if (byte < 0x20) {
    // Esc and then a control key typed quickly, such as Esc Ctrl-C: two keys.
    Key(out, kEsc);
    Start(State::kGround);
    Ground(byte, out);
    return;
  }
  UnknownKey(out);  // Alt with a key, or a sequence no key sends
  Start(State::kGround);
}

void KeyDecoder::Csi(std::uint8_t byte, KeyEventSink& out) {
  if (byte == '[' && sequence_length_ == 1) {
    Collect(byte);
    state_ = State::kLinuxFunction;
  } else if (IsParameterByte(byte) || IsIntermediateByte(byte)) {
    Collect(byte);
  } else if (IsFinalByte(byte)) {
    Collect(byte);
    FinishCsi(out);
  } else {
    // A byte that cannot be inside a sequence ends it unfinished; the byte counts on its own.
    UnknownKey(out);
    Start(State::kGround);
    Ground(byte, out);
  }
}

void KeyDecoder::Ss3(std::uint8_t byte, KeyEventSink& out) {
  if (IsParameterByte(byte)) return;  // a modifier, as in ESC O5A: the key is the same
  if (IsFinalByte(byte)) {
    Collect(byte);
    FinishSequence(out);
    return;
  }
  UnknownKey(out);
  Start(State::kGround);
  Ground(byte, out);
}

// A complete CSI sequence: "[", parameters and intermediates, a final byte.
void KeyDecoder::FinishCsi(KeyEventSink& out) {
  state_ = State::kGround;  // the collected bytes stay in sequence_ for the steps below
  if (sequence_overflow_) {
    UnknownKey(out);
    return;
  }
  const std::string_view sequence(sequence_.data(), sequence_length_);
  const std::string_view parameters = sequence.substr(1, sequence.size() - 2);
  const char final_byte = sequence.back();

  // Private markers and intermediates appear only in the terminal's reports (DA, DECRPM, mouse),
  // never in a key's sequence.
  const bool report = std::any_of(parameters.begin(), parameters.end(), [](char ch) {
    const auto byte = static_cast<std::uint8_t>(ch);
    return IsPrivateMarker(byte) || IsIntermediateByte(byte);
  });
  if (report) return;
  const std::string_view first_parameter = parameters.substr(0, parameters.find_first_of(";:"));
  // A cursor position report, ESC[row;columnR, looks like F3 with a modifier, ESC[1;modR; row 1 is
  // taken as the key.
  if (final_byte == 'R' && first_parameter.size() < parameters.size() && first_parameter != "1") {
    return;
  }

  // The key without its modifier: ESC[5;5~ is ESC[5~, ESC[1;5A is ESC[A. rxvt ends modified keys
  // with ^ or @ instead of ~.
  std::array<char, 16> key{};
  std::size_t length = 0;
  key[length++] = '[';
  if (final_byte == '~' || final_byte == '^' || final_byte == '@') {
    for (char ch : first_parameter.substr(0, key.size() - 2)) key[length++] = ch;
    key[length++] = '~';
  } else {
    key[length++] = final_byte;
  }
  LookUpKey({key.data(), length}, out);
}

void KeyDecoder::FinishSequence(KeyEventSink& out) {
  state_ = State::kGround;
  if (sequence_overflow_) {
    UnknownKey(out);
    return;
  }
  LookUpKey({sequence_.data(), sequence_length_}, out);
}

void KeyDecoder::Utf8(std::uint8_t byte, KeyEventSink& out) {
  if ((byte & 0xC0) != 0x80) {
    // The character broke off: it counts as one unknown key, the byte on its own.
    UnknownKey(out);
    Start(State::kGround);
    Ground(byte, out);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_remaining_ > 0) return;
  Start(State::kGround);
  const bool valid = code_point_ >= utf8_minimum_ && code_point_ <= 0x10FFFF &&
                     (code_point_ < 0xD800 || code_point_ > 0xDFFF);
  const int cp437 = valid ? UnicodeToCp437(code_point_) : -1;
  if (cp437 > 0) {
    Key(out, static_cast<std::uint8_t>(cp437));
  } else {
    UnknownKey(out);
  }
}

}  // namespace ansicomic
