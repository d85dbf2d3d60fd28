/*
 * Turns one SDL event into the list of inputs it stands for, without keeping state or acting on
 * anything. Key presses and text arrive as separate events: the key path handles control codes and
 * keys without a character, and the text path handles printable characters. An ordinary letter
 * therefore adds nothing on its key press and is not entered twice.
 */
#include "platform/window/sdl_events.h"

#include <string_view>

#include "platform/pc_keys.h"
#include "platform/utf8_decoder.h"
#include "vga/cp437.h"

namespace ansicomic {

namespace {

constexpr WindowInput Key(std::uint8_t code) {
  return {WindowInputKind::kInput, InputEvent::Key(code)};
}
constexpr WindowInput Extended(ScanCode scan_code) {
  return {WindowInputKind::kInput, InputEvent::ExtendedKey(Code(scan_code))};
}
// The input member stays at its default here; the kind alone carries the meaning.
constexpr WindowInput Only(WindowInputKind kind) { return {kind, {}}; }

// kAny ignores the Num Lock state, while kOff makes a binding apply only when Num Lock is off.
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
    {SDLK_UP, Extended(ScanCode::kUp)},
    {SDLK_DOWN, Extended(ScanCode::kDown)},
    {SDLK_LEFT, Extended(ScanCode::kLeft)},
    {SDLK_RIGHT, Extended(ScanCode::kRight)},
    {SDLK_HOME, Extended(ScanCode::kHome)},
    {SDLK_END, Extended(ScanCode::kEnd)},
    {SDLK_PAGEUP, Extended(ScanCode::kPageUp)},
    {SDLK_PAGEDOWN, Extended(ScanCode::kPageDown)},
    {SDLK_INSERT, Extended(ScanCode::kInsert)},
    {SDLK_DELETE, Extended(ScanCode::kDelete)},
    {SDLK_F1, Extended(ScanCode::kF1)},
    {SDLK_F2, Extended(ScanCode::kF2)},
    {SDLK_F3, Extended(ScanCode::kF3)},
    {SDLK_F4, Extended(ScanCode::kF4)},
    {SDLK_F5, Extended(ScanCode::kF5)},
    {SDLK_F6, Extended(ScanCode::kF6)},
    {SDLK_F7, Extended(ScanCode::kF7)},
    {SDLK_F8, Extended(ScanCode::kF8)},
    {SDLK_F9, Extended(ScanCode::kF9)},
    {SDLK_F10, Extended(ScanCode::kF10)},
    {SDLK_F11, Extended(ScanCode::kF11)},
    {SDLK_F12, Extended(ScanCode::kF12)},
    {SDLK_KP_8, Extended(ScanCode::kUp), NumLock::kOff},
    {SDLK_KP_2, Extended(ScanCode::kDown), NumLock::kOff},
    {SDLK_KP_4, Extended(ScanCode::kLeft), NumLock::kOff},
    {SDLK_KP_6, Extended(ScanCode::kRight), NumLock::kOff},
    {SDLK_KP_7, Extended(ScanCode::kHome), NumLock::kOff},
    {SDLK_KP_1, Extended(ScanCode::kEnd), NumLock::kOff},
    {SDLK_KP_9, Extended(ScanCode::kPageUp), NumLock::kOff},
    {SDLK_KP_3, Extended(ScanCode::kPageDown), NumLock::kOff},
    {SDLK_KP_0, Extended(ScanCode::kInsert), NumLock::kOff},
    {SDLK_KP_PERIOD, Extended(ScanCode::kDelete), NumLock::kOff},
};

bool IsEnter(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

// The checks run from special to general, and each match returns, so one press adds at most one
// input.
void DecodeKeyDown(const SDL_Keysym& keysym, WindowInputs& inputs) {
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  const bool num_lock = (keysym.mod & KMOD_NUM) != 0;
  const SDL_Keycode key = keysym.sym;

  // Tested before the control letters, which would otherwise turn Ctrl+C into the plain code 3.
  if (key == SDLK_CANCEL || (ctrl && (key == SDLK_PAUSE || key == SDLK_c))) {
    inputs.Add({WindowInputKind::kInput, InputEvent::Break()});
    return;
  }
  // Must precede the table, where either Enter key would match and send code 13 instead of
  // toggling.
  if (alt && IsEnter(key)) {
    inputs.Add(Only(WindowInputKind::kToggleFullScreen));
    return;
  }
  // Ctrl with a letter sends no text event; the PC gives it the control code 1-26.
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    // SDL's letter keycodes are consecutive, so Ctrl+A gives 1 and Ctrl+Z gives 26. With Alt also
    // held this branch is skipped, and as the table has no letters, nothing is added.
    inputs.Add(Key(static_cast<std::uint8_t>(key - SDLK_a + 1)));
    return;
  }
  for (const KeyBinding& binding : kKeyTable) {
    if (binding.key != key) continue;
    // With Num Lock on, keypad 8 finds no binding and adds nothing here; its digit comes as a text
    // event. With it off, the same key gives the up arrow.
    if (binding.num_lock == NumLock::kOff && num_lock) continue;
    inputs.Add(binding.input);
    return;
  }
}

// Adds one key per character, not per byte: é takes two bytes in UTF-8 but becomes the single code
// 130. The list cannot overflow, since each character uses at least one byte of SDL's text buffer
// and the list's capacity is that buffer's size.
void DecodeText(const char* text, WindowInputs& inputs) {
  DecodeUtf8(text, [&](char32_t character) {
    const int code = UnicodeToCp437(character);  // U+FFFD for malformed text: none
    // Zero is left out too, as a character code of 0 would read as the prefix of an extended key.
    if (code > 0) inputs.Add(Key(static_cast<std::uint8_t>(code)));
  });
}

void DecodeWindowEvent(const SDL_WindowEvent& event, WindowInputs& inputs) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: inputs.Add(Only(WindowInputKind::kClose)); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED: inputs.Add(Only(WindowInputKind::kRedraw)); break;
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
    case SDL_QUIT: inputs.Add(Only(WindowInputKind::kClose)); break;
    // After a reset, what was drawn may be lost, so it is handled like an exposed window.
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: inputs.Add(Only(WindowInputKind::kRedraw)); break;
    default: break;
  }
  return inputs;
}

}  // namespace ansicomic
