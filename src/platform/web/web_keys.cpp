/*
 * Turns a browser's key name and modifiers into a PC keyboard input, or nothing when the show has
 * no use for the key. The break is tested first, then the modifiers that leave a key to the
 * browser, then the table of named keys. Whatever is left must be a single character, which
 * becomes a control code or a code page 437 byte. No state is kept between calls.
 */
#include "platform/web/web_keys.h"

#include "platform/pc_keys.h"
#include "platform/utf8_decoder.h"
#include "vga/cp437.h"

namespace ansicomic {

namespace {

constexpr InputEvent Key(std::uint8_t code) { return InputEvent::Key(code); }
constexpr InputEvent Extended(ScanCode scan_code) {
  return InputEvent::ExtendedKey(Code(scan_code));
}
constexpr InputEvent kBreakInput = InputEvent::Break();

struct NamedKey {
  std::string_view name;
  InputEvent input;
};

// The keys that type no character, by the names browsers give them, with the codes that a PC
// keyboard gives them. The keypad's keys with Num Lock off arrive under these names too.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Key(13)},
    {"Escape", Key(27)},
    {"Backspace", Key(8)},
    {"Tab", Key(9)},
    {"ArrowUp", Extended(ScanCode::kUp)},
    {"ArrowDown", Extended(ScanCode::kDown)},
    {"ArrowLeft", Extended(ScanCode::kLeft)},
    {"ArrowRight", Extended(ScanCode::kRight)},
    {"Home", Extended(ScanCode::kHome)},
    {"End", Extended(ScanCode::kEnd)},
    {"PageUp", Extended(ScanCode::kPageUp)},
    {"PageDown", Extended(ScanCode::kPageDown)},
    {"Insert", Extended(ScanCode::kInsert)},
    {"Delete", Extended(ScanCode::kDelete)},
    {"F1", Extended(ScanCode::kF1)},
    {"F2", Extended(ScanCode::kF2)},
    {"F3", Extended(ScanCode::kF3)},
    {"F4", Extended(ScanCode::kF4)},
    {"F5", Extended(ScanCode::kF5)},
    {"F6", Extended(ScanCode::kF6)},
    {"F7", Extended(ScanCode::kF7)},
    {"F8", Extended(ScanCode::kF8)},
    {"F9", Extended(ScanCode::kF9)},
    {"F10", Extended(ScanCode::kF10)},
    {"F11", Extended(ScanCode::kF11)},
    {"F12", Extended(ScanCode::kF12)},
};

// The one character of `text`, or nothing if `text` is not exactly one well-formed UTF-8
// character.
std::optional<char32_t> OnlyCharacter(std::string_view text) {
  // For "é" the byte C3h asks for more and A9h completes the character at the last index, so
  // U+00E9 is returned. A name missing from the table, such as "Shift", completes "S" with bytes
  // still to come and gives nothing.
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Utf8Decoder::Step step = decoder.Feed(static_cast<std::uint8_t>(text[i]));
    if (step == Utf8Decoder::Step::kCharacter) {
      if (i + 1 != text.size()) return std::nullopt;
      return decoder.Character();
    }
    if (step != Utf8Decoder::Step::kMore) return std::nullopt;
  }
  // Reached when `text` is empty or ends in the middle of a character.
  return std::nullopt;
}

WebInput DecodeCharacter(char32_t character, bool ctrl) {
  if (ctrl) {
    // With Shift or Caps Lock the browser reports a capital, so both cases are folded together:
    // Ctrl with "C" is a break just as with "c".
    const char32_t lower = character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
    if (lower == 'c') return kBreakInput;
    // Counts from 1 at "a", so "m" gives 13, the same code as Enter, and "z" gives 26.
    if (lower >= 'a' && lower <= 'z') return Key(static_cast<std::uint8_t>(lower - 'a' + 1));
    return {};
  }
  const int code = UnicodeToCp437(character);
  // Zero is refused along with negative results, since a 0 code announces an extended key.
  if (code <= 0) return {};
  return Key(static_cast<std::uint8_t>(code));
}

}  // namespace

WebInput DecodeWebKey(std::string_view key, WebKeyModifiers modifiers) {
  // Stands before the Alt and system key test, so those modifiers cannot hold back a break.
  if (key == "Cancel" || (modifiers.ctrl && key == "Pause")) return kBreakInput;
  if (modifiers.alt || modifiers.meta) return {};
  // Ctrl is not looked at here, so Ctrl with Enter still gives 13. The names are all longer than
  // one character, so no typed character can match one.
  for (const NamedKey& named : kNamedKeys)
    if (named.name == key) return named.input;
  const std::optional<char32_t> character = OnlyCharacter(key);
  if (!character) return {};
  return DecodeCharacter(*character, modifiers.ctrl);
}

}  // namespace ansicomic
