/*
 * Feeds the text byte by byte through a UTF-8 decoder, copying each whole character and putting
 * '?' for a control character or a malformed or cut-off sequence.
 */
#include "files/safe_text.h"

#include <cstdint>

#include "platform/utf8_decoder.h"

namespace ansicomic {

namespace {

constexpr bool IsControl(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

}  // namespace

std::string SafeToShow(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  Utf8Decoder decoder;
  std::size_t start = 0;  // where the character being decoded began
  for (std::size_t i = 0; i < text.size();) {
    if (!decoder.Pending()) start = i;
    switch (decoder.Feed(static_cast<std::uint8_t>(text[i]))) {
      case Utf8Decoder::Step::kMore: ++i; break;
      case Utf8Decoder::Step::kCharacter:
        ++i;
        if (IsControl(decoder.Character()))
          shown += '?';
        else
          shown.append(text.substr(start, i - start));
        break;
      case Utf8Decoder::Step::kMalformed:
        ++i;
        shown += '?';
        break;
      // The byte that cut a character short may begin the next one, so i stays: E2 82 41 shows as
      // "?A".
      case Utf8Decoder::Step::kBrokenOff: shown += '?'; break;  // and this byte again
    }
  }
  if (decoder.Pending()) shown += '?';
  return shown;
}

}  // namespace ansicomic
