#include "platform/web/web_keys.h"

#include "video/cp437.h"

namespace ansicomic {

namespace {

constexpr WebInput Key(std::uint8_t code) { return {WebInputKind::kKey, code}; }
constexpr WebInput Extended(std::uint8_t scan_code) {
  return {WebInputKind::kExtendedKey, scan_code};
}
constexpr WebInput kBreakInput{WebInputKind::kBreak, 0};

struct NamedKey {
  std::string_view name;
  WebInput input;
};

// The keys that type no character, by the names browsers give them, with the codes that a PC
// keyboard gives them. The keypad's keys with Num Lock off arrive under these names too.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Key(13)},          {"Escape", Key(27)},
    {"Backspace", Key(8)},       {"Tab", Key(9)},
    {"ArrowUp", Extended(72)},   {"ArrowDown", Extended(80)},
    {"ArrowLeft", Extended(75)}, {"ArrowRight", Extended(77)},
    {"Home", Extended(71)},      {"End", Extended(79)},
    {"PageUp", Extended(73)},    {"PageDown", Extended(81)},
    {"Insert", Extended(82)},    {"Delete", Extended(83)},
    {"F1", Extended(59)},        {"F2", Extended(60)},
    {"F3", Extended(61)},        {"F4", Extended(62)},
    {"F5", Extended(63)},        {"F6", Extended(64)},
    {"F7", Extended(65)},        {"F8", Extended(66)},
    {"F9", Extended(67)},        {"F10", Extended(68)},
    {"F11", Extended(133)},      {"F12", Extended(134)},
};

// The one character of `text`, or -1 if `text` is not exactly one well-formed UTF-8 character.
long OnlyCharacter(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t extra = lead < 0x80    ? 0
                            : lead >= 0xF0 ? 3
                            : lead >= 0xE0 ? 2
                            : lead >= 0xC0 ? 1
                                           : 9;
  if (extra == 9 || text.size() != extra + 1) return -1;
  long value = lead & (0x7F >> extra);
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

WebInput DecodeCharacter(long character, bool ctrl) {
  if (ctrl) {
    const long lower = character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
    if (lower == 'c') return kBreakInput;
    if (lower >= 'a' && lower <= 'z') return Key(static_cast<std::uint8_t>(lower - 'a' + 1));
    return {};
  }
  const int code = UnicodeToCp437(static_cast<char32_t>(character));
  if (code <= 0) return {};
  return Key(static_cast<std::uint8_t>(code));
}

}  // namespace

WebInput DecodeWebKey(std::string_view key, WebKeyModifiers modifiers) {
  if (key == "Cancel" || (modifiers.ctrl && key == "Pause")) return kBreakInput;
  if (modifiers.alt || modifiers.meta) return {};
  for (const NamedKey& named : kNamedKeys)
    if (named.name == key) return named.input;
  const long character = OnlyCharacter(key);
  if (character < 0) return {};
  return DecodeCharacter(character, modifiers.ctrl);
}

}  // namespace ansicomic
