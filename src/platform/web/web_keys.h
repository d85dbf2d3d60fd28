// What the page's keyboard events mean to the program: the same PC keyboard codes as the other
// displays give (a character code, or 0 followed by a scan code for an extended key), and the
// break request. Decoding only, from the event's `key` name and modifiers, so it can be tested
// without a browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/shared/input_event.h"

namespace ansicomic {

// A key that the show takes, or nothing for one that the browser keeps (Shift alone, Alt+Tab ...).
using WebInput = std::optional<InputEvent>;

struct WebKeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// `key` is KeyboardEvent.key in UTF-8: one character ("a", "é", " ") or a key's name ("Enter",
// "ArrowUp", "F5"). Characters become their code page 437 bytes (characters that the code page
// lacks are dropped); Ctrl with a letter gives the control code 1-26, except Ctrl-C, the break.
// Alt and the system key with anything are left to the browser.
WebInput DecodeWebKey(std::string_view key, WebKeyModifiers modifiers);

// The key that a click or a tap on the picture stands for.
inline constexpr InputEvent kTapInput = InputEvent::Key(' ');

}  // namespace ansicomic
