// UTF-8 a byte at a time, for every back end that takes typed text: the terminal's key bytes, the
// window's text events, the browser's keys. Strict, as typed text should be: an overlong form, a
// surrogate, a code point above U+10FFFF, a stray continuation byte and the bytes C0h, C1h and
// F5h-FFh are all malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ansicomic {

class Utf8Decoder {
 public:
  enum class Step : std::uint8_t {
    kMore,       // the byte began or continued a character; more bytes are needed
    kCharacter,  // the byte ended a character: Character()
    kMalformed,  // the bytes so far, this one included, are no character
    kBrokenOff,  // the character begun before broke off; this byte is no part of it and was
                 // not taken: feed it again
  };

  Step Feed(std::uint8_t byte) {
    if (remaining_ == 0) return Lead(byte);
    if ((byte & 0xC0) != 0x80) {
      remaining_ = 0;
      return Step::kBrokenOff;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    if (--remaining_ > 0) return Step::kMore;
    const bool valid = code_point_ >= minimum_ && code_point_ <= 0x10FFFF &&
                       (code_point_ < 0xD800 || code_point_ > 0xDFFF);
    return valid ? Step::kCharacter : Step::kMalformed;
  }

  char32_t Character() const { return code_point_; }

  // True inside a multi-byte character.
  bool Pending() const { return remaining_ > 0; }

  void Reset() { remaining_ = 0; }

 private:
  Step Lead(std::uint8_t byte) {
    if (byte < 0x80) {
      code_point_ = byte;
      return Step::kCharacter;
    }
    if (byte < 0xC2 || byte > 0xF4) return Step::kMalformed;  // continuation, overlong, too big
    // 110xxxxx, 1110xxxx or 11110xxx: one, two or three continuation bytes follow.
    remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    minimum_ = remaining_ == 3 ? 0x10000 : remaining_ == 2 ? 0x800 : 0x80;
    code_point_ = byte & (0x3Fu >> remaining_);
    return Step::kMore;
  }

  char32_t code_point_ = 0;
  char32_t minimum_ = 0;  // the smallest code point of this length; less is an overlong form
  int remaining_ = 0;
};

// Hands each character of `text` to `take`, a malformed or unfinished one as U+FFFD.
template <typename Take>
void DecodeUtf8(std::string_view text, Take&& take) {
  constexpr char32_t kReplacement = 0xFFFD;
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < text.size();) {
    switch (decoder.Feed(static_cast<std::uint8_t>(text[i]))) {
      case Utf8Decoder::Step::kMore: ++i; break;
      case Utf8Decoder::Step::kCharacter:
        take(decoder.Character());
        ++i;
        break;
      case Utf8Decoder::Step::kMalformed:
        take(kReplacement);
        ++i;
        break;
      case Utf8Decoder::Step::kBrokenOff: take(kReplacement); break;  // the byte again
    }
  }
  if (decoder.Pending()) take(kReplacement);
}

}  // namespace ansicomic
