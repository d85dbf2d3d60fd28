#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "vga/cp437.h"

namespace ansicomic {

namespace {

// Key sequences as they follow ESC, after modifier parameters have been dropped, and the PC
// scan code of each. Where terminals disagree, every form is listed: xterm and VT220 (CSI and
// SS3), rxvt (ESC[7~ Home, ESC[8~ End) and the Linux console (ESC[[A to ESC[[E for F1-F5).
struct SequenceKey {
  std::string_view sequence;
  ScanCode scan_code;
};

using enum ScanCode;

// clang-format off
constexpr SequenceKey kSequenceKeys[] = {
    {"[A", kUp},     {"OA", kUp},     {"[B", kDown},    {"OB", kDown},
    {"[C", kRight},  {"OC", kRight},  {"[D", kLeft},    {"OD", kLeft},
    {"[H", kHome},   {"OH", kHome},   {"[1~", kHome},   {"[7~", kHome},
    {"[F", kEnd},    {"OF", kEnd},    {"[4~", kEnd},    {"[8~", kEnd},
    {"[5~", kPageUp}, {"[6~", kPageDown}, {"[2~", kInsert}, {"[3~", kDelete},
    {"OP", kF1},     {"OQ", kF2},     {"OR", kF3},      {"OS", kF4},    // SS3 form
    {"[P", kF1},     {"[Q", kF2},     {"[R", kF3},      {"[S", kF4},    // with modifiers
    {"[11~", kF1},   {"[12~", kF2},   {"[13~", kF3},    {"[14~", kF4},  // VT220 form
    {"[[A", kF1},    {"[[B", kF2},    {"[[C", kF3},     {"[[D", kF4},   // Linux console
    {"[[E", kF5},    {"[15~", kF5},
    {"[17~", kF6},   {"[18~", kF7},   {"[19~", kF8},    {"[20~", kF9},
    {"[21~", kF10},  {"[23~", kF11},  {"[24~", kF12},
};
// clang-format on

// Bytes inside a CSI sequence, by ECMA-48's classes.
bool IsParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsPrivateMarker(std::uint8_t byte) { return byte >= 0x3C && byte <= 0x3F; }
bool IsIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// What a control string's text can hold: printable ASCII and, in a UTF-8 terminal, any byte from
// 80h. A C0 control other than its terminators, or DEL, ends it.
bool IsStringByte(std::uint8_t byte) { return byte >= 0x20 && byte != 0x7F; }

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBel = 0x07;

// The reports among CSI sequences without private markers or intermediates, by final byte:
// focus in and out (ESC[I, ESC[O, nothing between), the cursor position (ESC[row;columnR; F3
// with a modifier, ESC[1;2R, has the same form, and a key taken for a report is better lost than
// a report taken for a key), window reports (XTWINOPS, ESC[8;rows;columnst and others), status
// reports (ESC[0n) and terminal parameters (ESC[2;1;1;112;112;1;0x).
bool IsReport(char final_byte, bool parameters, bool separator) {
  switch (final_byte) {
    case 'I':
    case 'O': return !parameters;
    case 'R': return separator;
    case 't':
    case 'n':
    case 'x': return true;
    default: return false;
  }
}

void Key(KeyEventSink& out, std::uint8_t code) { out.OnInput(InputEvent::Key(code)); }
void ExtendedKey(KeyEventSink& out, ScanCode scan_code) {
  out.OnInput(InputEvent::ExtendedKey(Code(scan_code)));
}
void UnknownKey(KeyEventSink& out) { ExtendedKey(out, kUnknown); }

// A control byte or ASCII character typed on its own.
void SingleByteKey(std::uint8_t byte, KeyEventSink& out) {
  switch (byte) {
    case 0x00: ExtendedKey(out, kCtrlAt); break;  // as the BIOS gives it
    case 0x03: out.OnInput(InputEvent::Break()); break;
    case 0x1A: out.OnSuspend(); break;
    case 0x7F: Key(out, 8); break;  // Backspace as most terminals send it
    default: Key(out, byte); break;
  }
}

void LookUpKey(std::string_view sequence, KeyEventSink& out) {
  const auto* found =
      std::find_if(std::begin(kSequenceKeys), std::end(kSequenceKeys),
                   [&](const SequenceKey& key) { return key.sequence == sequence; });
  ExtendedKey(out, found != std::end(kSequenceKeys) ? found->scan_code : kUnknown);
}

// A CSI key: the key without its modifier, ESC[5;5~ as ESC[5~ and ESC[1;5A as ESC[A. rxvt ends
// modified keys with ^ or @ instead of ~.
void LookUpCsiKey(std::string_view parameters, char final_byte, KeyEventSink& out) {
  const std::string_view first_parameter = parameters.substr(0, parameters.find_first_of(";:"));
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

void CharacterKey(char32_t code_point, KeyEventSink& out) {
  const int cp437 = UnicodeToCp437(code_point);
  if (cp437 > 0) {
    Key(out, static_cast<std::uint8_t>(cp437));
  } else {
    UnknownKey(out);
  }
}

}  // namespace

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, KeyEventSink& out) {
  for (std::uint8_t byte : bytes) Feed(byte, out);
}

void KeyDecoder::Feed(std::uint8_t byte, KeyEventSink& out) {
  if (stall_ == Stall::kWaiting) stall_ = Stall::kResumed;
  switch (state_) {
    case State::kGround: Ground(byte, out); break;
    case State::kEscape: Escape(byte, out); break;
    case State::kCsi: Csi(byte, out); break;
    case State::kLinuxFunction: LinuxFunction(byte, out); break;
    case State::kSs3: Ss3(byte, out); break;
    case State::kString: String(byte, out); break;
    case State::kStringEscape: StringEscape(byte, out); break;
    case State::kUtf8: Utf8(byte, out); break;
  }
}

void KeyDecoder::Timeout(KeyEventSink& out) {
  switch (state_) {
    case State::kGround: return;
    case State::kEscape:
      Key(out, kEsc);
      Start(State::kGround);
      return;
    default: break;
  }
  if (stall_ == Stall::kWaiting) return;  // nothing came since the last silence
  if (stall_ == Stall::kNone && CutInTransit()) {
    stall_ = Stall::kWaiting;
    return;
  }
  // Someone typed the start of a sequence (Alt-[ is ESC [), or the rest never came.
  const bool esc_pressed = state_ == State::kStringEscape && !report_;  // ESC ] and then Esc
  GiveUp(out);
  if (esc_pressed) Key(out, kEsc);
}

bool KeyDecoder::CutInTransit() const {
  switch (state_) {
    case State::kCsi: return csi_parameters_ || csi_intermediate_;
    case State::kString:
    case State::kStringEscape: return report_;
    default: return false;
  }
}

void KeyDecoder::Start(State state) {
  state_ = state;
  sequence_length_ = 0;
  sequence_overflow_ = false;
  reply_length_ = 0;
  reply_overflow_ = false;
  report_ = false;
  csi_parameters_ = false;
  csi_separator_ = false;
  csi_intermediate_ = false;
  stall_ = Stall::kNone;
  utf8_.Reset();
}

void KeyDecoder::GiveUp(KeyEventSink& out) {
  if (!report_) UnknownKey(out);
  Start(State::kGround);
}

void KeyDecoder::GiveUpBefore(std::uint8_t byte, KeyEventSink& out) {
  GiveUp(out);
  Ground(byte, out);
}

void KeyDecoder::Collect(std::uint8_t byte) {
  if (sequence_length_ == sequence_.size()) {
    sequence_overflow_ = true;
    return;
  }
  sequence_[sequence_length_++] = static_cast<char>(byte);
}

void KeyDecoder::CollectReply(std::uint8_t byte) {
  if (reply_length_ == reply_.size()) {
    reply_overflow_ = true;
    return;
  }
  reply_[reply_length_++] = static_cast<char>(byte);
}

void KeyDecoder::Reply(KeyEventSink& out) {
  out.OnReply({introducer_, std::string_view(reply_.data(), reply_length_), !reply_overflow_});
}

void KeyDecoder::Ground(std::uint8_t byte, KeyEventSink& out) {
  if (byte == kEsc) {
    Start(State::kEscape);
  } else if (byte < 0x80) {
    SingleByteKey(byte, out);
  } else if (utf8_.Feed(byte) == Utf8Decoder::Step::kMore) {
    state_ = State::kUtf8;  // a lead byte
  } else {
    UnknownKey(out);  // a stray continuation byte, or one UTF-8 never uses
  }
}

void KeyDecoder::Escape(std::uint8_t byte, KeyEventSink& out) {
  // clang-format off
  switch (byte) {
    case '[': Start(State::kCsi); Collect(byte); introducer_ = '['; return;
    case 'O': Start(State::kSs3); Collect(byte); return;
    case 'P': case ']': case '_': case '^': case 'X':
      Start(State::kString);
      introducer_ = static_cast<char>(byte);
      return;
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
  } else if (IsParameterByte(byte)) {
    if (csi_intermediate_) return GiveUpBefore(byte, out);  // parameters come before those
    if (IsPrivateMarker(byte)) report_ = true;  // no key sends one: DA, DECRPM, mouse reports
    if (byte == ';' || byte == ':') csi_separator_ = true;
    csi_parameters_ = true;
    Collect(byte);
    CollectReply(byte);
  } else if (IsIntermediateByte(byte)) {
    csi_intermediate_ = true;
    report_ = true;  // no key sends one either: ESC[?2026;2$y
    Collect(byte);
    CollectReply(byte);
  } else if (IsFinalByte(byte)) {
    CollectReply(byte);
    FinishCsi(static_cast<char>(byte), out);
  } else {
    GiveUpBefore(byte, out);
  }
}

void KeyDecoder::LinuxFunction(std::uint8_t byte, KeyEventSink& out) {
  if (!IsFinalByte(byte)) return GiveUpBefore(byte, out);
  Collect(byte);
  FinishSequence(out);
}

void KeyDecoder::Ss3(std::uint8_t byte, KeyEventSink& out) {
  if (IsParameterByte(byte)) return;  // a modifier, as in ESC O5A: the key is the same
  if (!IsFinalByte(byte)) return GiveUpBefore(byte, out);
  Collect(byte);
  FinishSequence(out);
}

void KeyDecoder::String(std::uint8_t byte, KeyEventSink& out) {
  if (byte == kBel) {
    if (report_) Reply(out);
    Start(State::kGround);
  } else if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if (IsStringByte(byte)) {
    report_ = true;  // ESC ] alone may be Alt-]; with text after it, it is the terminal's
    CollectReply(byte);
  } else {
    GiveUpBefore(byte, out);
  }
}

void KeyDecoder::StringEscape(std::uint8_t byte, KeyEventSink& out) {
  if (byte == '\\') {
    if (report_) Reply(out);
    Start(State::kGround);  // ESC \ ends the string
    return;
  }
  // No other ESC can be inside the string: the string broke off, and the ESC begins a sequence
  // of its own. rxvt-unicode ends its replies so, with ESC alone where the query ended with ST,
  // and its next reply follows: ESC ESC ] 4 is one ESC for each.
  if (report_ && byte == kEsc) {
    Reply(out);
    Start(State::kEscape);
    return;
  }
  GiveUp(out);
  Start(State::kEscape);
  Escape(byte, out);
}

// A complete CSI sequence: "[", parameters and intermediates (collected), then `final_byte`.
void KeyDecoder::FinishCsi(char final_byte, KeyEventSink& out) {
  if (report_) {
    Reply(out);
  } else if (!IsReport(final_byte, csi_parameters_, csi_separator_)) {
    if (sequence_overflow_) {
      UnknownKey(out);
    } else {
      LookUpCsiKey({sequence_.data() + 1, sequence_length_ - 1}, final_byte, out);
    }
  }
  Start(State::kGround);
}

void KeyDecoder::FinishSequence(KeyEventSink& out) {
  if (sequence_overflow_) {
    UnknownKey(out);
  } else {
    LookUpKey({sequence_.data(), sequence_length_}, out);
  }
  Start(State::kGround);
}

void KeyDecoder::Utf8(std::uint8_t byte, KeyEventSink& out) {
  switch (utf8_.Feed(byte)) {
    case Utf8Decoder::Step::kMore: return;
    case Utf8Decoder::Step::kCharacter: CharacterKey(utf8_.Character(), out); break;
    case Utf8Decoder::Step::kMalformed: UnknownKey(out); break;  // overlong, surrogate, too big
    case Utf8Decoder::Step::kBrokenOff: return GiveUpBefore(byte, out);  // one key, then the byte
  }
  Start(State::kGround);
}

}  // namespace ansicomic
