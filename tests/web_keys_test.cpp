// What the page's keyboard events give the console: KeyboardEvent.key names and modifiers in, the
// PC keyboard's codes out.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/web/web_keys.h"

namespace ansicomic {
namespace {

// WebInput holds either an event or nothing, so these helpers let the table state an event and an
// ignored key in the same type.
constexpr WebInput Key(std::uint8_t code) { return InputEvent::Key(code); }
// For keys without a character, such as the arrows, the code is the PC's scan code instead.
constexpr WebInput Extended(std::uint8_t scan_code) { return InputEvent::ExtendedKey(scan_code); }
constexpr WebInput kBreak = InputEvent::Break();
constexpr WebInput kIgnored = std::nullopt;
constexpr WebKeyModifiers kPlain{};
// Each of these sets one modifier and leaves the others at their defaults. Shift has no constant
// because the browser already applies it to the key name.
constexpr WebKeyModifiers kCtrl{.ctrl = true};
constexpr WebKeyModifiers kAlt{.alt = true};
constexpr WebKeyModifiers kMeta{.meta = true};

struct KeyCase {
  const char* what;
  std::string_view key;
  WebKeyModifiers modifiers;
  WebInput expected;
};

// The browser sends either a named key or one character in UTF-8. A character is decoded and then
// looked up in the code page: C3 A9 is U+00E9, which has code 0x82 there. Ctrl with a letter gives
// the letter's place in the alphabet, 1 for A and 26 for Z, but C gives the break instead of 3.
// Malformed UTF-8 and unknown names give nothing.
const KeyCase kCases[] = {
    {"a letter", "a", kPlain, Key('a')},
    {"a capital (Shift is in the key)", "Q", kPlain, Key('Q')},
    {"space", " ", kPlain, Key(' ')},
    {"a digit", "7", kPlain, Key('7')},
    {"a letter of the code page", "\xC3\xA9", kPlain, Key(0x82)},           // é
    {"a box-drawing character", "\xE2\x95\x90", kPlain, Key(0xCD)},         // ═
    {"a character the code page lacks", "\xE2\x82\xAC", kPlain, kIgnored},  // €
    {"Enter", "Enter", kPlain, Key(13)},
    {"Esc", "Escape", kPlain, Key(27)},
    {"Backspace", "Backspace", kPlain, Key(8)},
    {"Tab", "Tab", kPlain, Key(9)},
    {"up", "ArrowUp", kPlain, Extended(72)},
    {"down", "ArrowDown", kPlain, Extended(80)},
    {"left", "ArrowLeft", kPlain, Extended(75)},
    {"right", "ArrowRight", kPlain, Extended(77)},
    {"Home", "Home", kPlain, Extended(71)},
    {"End", "End", kPlain, Extended(79)},
    {"PgUp", "PageUp", kPlain, Extended(73)},
    {"PgDn", "PageDown", kPlain, Extended(81)},
    {"Ins", "Insert", kPlain, Extended(82)},
    {"Del", "Delete", kPlain, Extended(83)},
    {"F1", "F1", kPlain, Extended(59)},
    {"F10", "F10", kPlain, Extended(68)},
    {"F11, not the PC's 69", "F11", kPlain, Extended(133)},
    {"F12", "F12", kPlain, Extended(134)},
    {"F13, which a PC lacks", "F13", kPlain, kIgnored},
    {"Ctrl-C is the break", "c", kCtrl, kBreak},
    {"Ctrl-C with Caps Lock", "C", kCtrl, kBreak},
    {"Ctrl-Break", "Cancel", kCtrl, kBreak},
    {"Ctrl-Pause", "Pause", kCtrl, kBreak},
    {"Pause alone", "Pause", kPlain, kIgnored},
    {"Ctrl-A gives its control code", "a", kCtrl, Key(1)},
    {"Ctrl-Z", "z", kCtrl, Key(26)},
    {"Ctrl with a digit", "5", kCtrl, kIgnored},
    {"Ctrl-Enter is Enter", "Enter", kCtrl, Key(13)},
    {"Alt with a letter is the browser's", "f", kAlt, kIgnored},
    {"Alt-F4 is the browser's", "F4", kAlt, kIgnored},
    {"the system key with a letter", "r", kMeta, kIgnored},
    {"Shift alone", "Shift", kPlain, kIgnored},
    {"a dead key", "Dead", kPlain, kIgnored},
    {"an unknown key", "Unidentified", kPlain, kIgnored},
    {"an empty name", "", kPlain, kIgnored},
    {"a cut-off UTF-8 character", "\xC3", kPlain, kIgnored},
    {"a stray continuation byte", "\xA9", kPlain, kIgnored},
    {"an overlong slash", "\xC0\xAF", kPlain, kIgnored},
    {"two characters", "ab", kPlain, kIgnored},
};

TEST(WebKeysTest, KeysGiveThePcCodes) {
  for (const KeyCase& test : kCases) {
    const WebInput got = DecodeWebKey(test.key, test.modifiers);
    // A difference here is reported without stopping, so the remaining rows still run and `what`
    // names the failing one.
    EXPECT_EQ(got.has_value(), test.expected.has_value()) << test.what;
    // An ignored key has no event to look into, so the kind and the code are compared only when
    // both sides hold one.
    if (!got || !test.expected) continue;
    // The code alone is not enough: a capital Q is 81 as a character, and PgDn is 81 as a scan
    // code.
    EXPECT_EQ(got->kind, test.expected->kind) << test.what;
    EXPECT_EQ(got->code, test.expected->code) << test.what;
  }
}

TEST(WebKeysTest, ATapIsAKeyWithACharacter) {
  // A tap has to be a plain key with a code other than 0, because on a PC a zero character
  // announces an extended key.
  EXPECT_EQ(kTapInput.kind, InputEvent::Kind::kKey);
  EXPECT_NE(kTapInput.code, 0);
}

}  // namespace
}  // namespace ansicomic
