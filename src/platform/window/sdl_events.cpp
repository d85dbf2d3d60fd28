#include "platform/window/sdl_events.h"

#include <string_view>

#include "video/cp437.h"

namespace ansicomic {

namespace {

constexpr WindowInput Key(std::uint8_t code) { return {WindowInputKind::kKey, code}; }
constexpr WindowInput Extended(std::uint8_t scan_code) {
  return {WindowInputKind::kExtendedKey, scan_code};
}

enum class NumLock : std::uint8_t { kAny, kOff };

struct KeyBinding {
  SDL_Keycode key = SDLK_UNKNOWN;
  WindowInput input;
  NumLock num_lock = NumLock::kAny;  // kOff: the keypad's second meaning
};

// The keys that send no text, with the codes that a PC keyboard gives them.
constexpr KeyBinding kKeyTable[] = {
    {SDLK_RETURN, Key(13)},
    {SDLK_KP_ENTER, Key(13)},
    {SDLK_ESCAPE, Key(27)},
    {SDLK_BACKSPACE, Key(8)},
    {SDLK_TAB, Key(9)},
    {SDLK_UP, Extended(72)},
    {SDLK_DOWN, Extended(80)},
    {SDLK_LEFT, Extended(75)},
    {SDLK_RIGHT, Extended(77)},
    {SDLK_HOME, Extended(71)},
    {SDLK_END, Extended(79)},
    {SDLK_PAGEUP, Extended(73)},
    {SDLK_PAGEDOWN, Extended(81)},
    {SDLK_INSERT, Extended(82)},
    {SDLK_DELETE, Extended(83)},
    {SDLK_F1, Extended(59)},
    {SDLK_F2, Extended(60)},
    {SDLK_F3, Extended(61)},
    {SDLK_F4, Extended(62)},
    {SDLK_F5, Extended(63)},
    {SDLK_F6, Extended(64)},
    {SDLK_F7, Extended(65)},
    {SDLK_F8, Extended(66)},
    {SDLK_F9, Extended(67)},
    {SDLK_F10, Extended(68)},
    {SDLK_F11, Extended(133)},
    {SDLK_F12, Extended(134)},
    {SDLK_KP_8, Extended(72), NumLock::kOff},
    {SDLK_KP_2, Extended(80), NumLock::kOff},
    {SDLK_KP_4, Extended(75), NumLock::kOff},
    {SDLK_KP_6, Extended(77), NumLock::kOff},
    {SDLK_KP_7, Extended(71), NumLock::kOff},
    {SDLK_KP_1, Extended(79), NumLock::kOff},
    {SDLK_KP_9, Extended(73), NumLock::kOff},
    {SDLK_KP_3, Extended(81), NumLock::kOff},
    {SDLK_KP_0, Extended(82), NumLock::kOff},
    {SDLK_KP_PERIOD, Extended(83), NumLock::kOff},
};

bool IsEnter(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

void DecodeKeyDown(const SDL_Keysym& keysym, WindowInputs& inputs) {
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  const bool num_lock = (keysym.mod & KMOD_NUM) != 0;
  const SDL_Keycode key = keysym.sym;

  if (key == SDLK_CANCEL || (ctrl && (key == SDLK_PAUSE || key == SDLK_c))) {
    inputs.Add({WindowInputKind::kBreak});
    return;
  }
  if (alt && IsEnter(key)) {
    inputs.Add({WindowInputKind::kToggleFullScreen});
    return;
  }
  // Ctrl with a letter sends no text event; the PC gives it the control code 1-26.
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    inputs.Add(Key(static_cast<std::uint8_t>(key - SDLK_a + 1)));
    return;
  }
  for (const KeyBinding& binding : kKeyTable) {
    if (binding.key != key) continue;
    if (binding.num_lock == NumLock::kOff && num_lock) continue;
    inputs.Add(binding.input);
    return;
  }
}

// Reads one UTF-8 character from the front of `text`; returns U+FFFD for a malformed one.
char32_t TakeUtf8(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || text.size() < static_cast<std::size_t>(extra) + 1) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  char32_t value = lead & (0x7F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      text.remove_prefix(static_cast<std::size_t>(i));
      return 0xFFFD;
    }
    value = (value << 6) | (next & 0x3F);
  }
  text.remove_prefix(static_cast<std::size_t>(extra) + 1);
  return value;
}

void DecodeText(const char* text_bytes, WindowInputs& inputs) {
  std::string_view text(text_bytes);
  while (!text.empty()) {
    const int code = UnicodeToCp437(TakeUtf8(text));
    if (code > 0) inputs.Add(Key(static_cast<std::uint8_t>(code)));
  }
}

void DecodeWindowEvent(const SDL_WindowEvent& event, WindowInputs& inputs) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: inputs.Add({WindowInputKind::kClose}); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED: inputs.Add({WindowInputKind::kRedraw}); break;
    default: break;
  }
}

}  // namespace

WindowInputs DecodeSdlEvent(const SDL_Event& event) {
  WindowInputs inputs;
  switch (event.type) {
    case SDL_KEYDOWN: DecodeKeyDown(event.key.keysym, inputs); break;
    case SDL_TEXTINPUT: DecodeText(event.text.text, inputs); break;
    case SDL_WINDOWEVENT: DecodeWindowEvent(event.window, inputs); break;
    case SDL_QUIT: inputs.Add({WindowInputKind::kClose}); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: inputs.Add({WindowInputKind::kRedraw}); break;
    default: break;
  }
  return inputs;
}

}  // namespace ansicomic
