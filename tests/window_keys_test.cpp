// What the window makes of SDL's events: made-up events in, the console's codes out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window/sdl_events.h"

namespace ansicomic {
namespace {

// Builds a press as the decoder gets it from SDL. The key is given by its keycode alone, with no
// scancode set, and modifiers travel inside the event, so a case needs no earlier Shift or Ctrl
// press.
SDL_Event KeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event KeyUp(SDL_Keycode key) {
  // Starts from a press and changes both type and state, since SDL marks a release in both fields.
  SDL_Event event = KeyDown(key);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds and pads the rest of that span with zeros,
  // so the short texts used here end in a zero byte.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  // SDL keeps the window event's id in a single byte, hence the cast from the enum.
  event.window.event = static_cast<Uint8>(id);
  return event;
}

SDL_Event Quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}

constexpr WindowInput Key(std::uint8_t code) {
  return {WindowInputKind::kInput, InputEvent::Key(code)};
}
// Differs from Key even for equal numbers: Extended(72) is the Up arrow, while Key(72) would be
// the letter H.
constexpr WindowInput Extended(std::uint8_t code) {
  return {WindowInputKind::kInput, InputEvent::ExtendedKey(code)};
}
constexpr WindowInput kBreak{WindowInputKind::kInput, InputEvent::Break()};
constexpr WindowInput Only(WindowInputKind kind) { return {kind, {}}; }

// One row of a table. The expected inputs are in order, and an empty list means that the event
// must produce nothing.
struct Case {
  const char* name;
  SDL_Event event;
  std::vector<WindowInput> expected;
};

// Writes each input as (kind,input kind,code) in plain numbers, so that a control code such as 13
// stays readable in a failure message.
std::string Describe(const std::vector<WindowInput>& inputs) {
  std::string text;
  // Appended piece by piece: g++ 12 at -O3 warns of a false overlap (-Wrestrict) in the memcpy
  // of "(" + std::to_string(...).
  for (const WindowInput& input : inputs) {
    text += '(';
    text += std::to_string(static_cast<int>(input.kind));
    text += ',';
    text += std::to_string(static_cast<int>(input.input.kind));
    text += ',';
    text += std::to_string(input.input.code);
    text += ')';
  }
  return text.empty() ? "nothing" : text;
}

// Decodes each event on its own and goes on after a mismatch, so one run reports every wrong row.
// Failures all point at this function, so the row's name in the message is what tells them apart.
void ExpectDecodes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const WindowInputs decoded = DecodeSdlEvent(c.event);
    const std::vector<WindowInput> got(decoded.begin(), decoded.end());
    // Compares whole lists, so a missing, extra or misplaced input fails as well as a wrong code.
    EXPECT_EQ(got, c.expected) << c.name << ": got " << Describe(got) << ", expected "
                               << Describe(c.expected);
  }
}

TEST(WindowKeys, KeysWithoutTextGiveTheirPcCodes) {
  // F1 to F10 run on from 59, so F5 is 59 + 4 = 63, but F11 and F12 stand apart at 133 and 134.
  // Ctrl with a letter gives its place in the alphabet, so Z gives 26.
  ExpectDecodes({
      {"Enter", KeyDown(SDLK_RETURN), {Key(13)}},
      {"keypad Enter", KeyDown(SDLK_KP_ENTER), {Key(13)}},
      {"Esc", KeyDown(SDLK_ESCAPE), {Key(27)}},
      {"Backspace", KeyDown(SDLK_BACKSPACE), {Key(8)}},
      {"Tab", KeyDown(SDLK_TAB), {Key(9)}},
      {"Up", KeyDown(SDLK_UP), {Extended(72)}},
      {"Down", KeyDown(SDLK_DOWN), {Extended(80)}},
      {"Left", KeyDown(SDLK_LEFT), {Extended(75)}},
      {"Right", KeyDown(SDLK_RIGHT), {Extended(77)}},
      {"Home", KeyDown(SDLK_HOME), {Extended(71)}},
      {"End", KeyDown(SDLK_END), {Extended(79)}},
      {"PgUp", KeyDown(SDLK_PAGEUP), {Extended(73)}},
      {"PgDn", KeyDown(SDLK_PAGEDOWN), {Extended(81)}},
      {"Ins", KeyDown(SDLK_INSERT), {Extended(82)}},
      {"Del", KeyDown(SDLK_DELETE), {Extended(83)}},
      {"F1", KeyDown(SDLK_F1), {Extended(59)}},
      {"F5", KeyDown(SDLK_F5), {Extended(63)}},
      {"F10", KeyDown(SDLK_F10), {Extended(68)}},
      {"F11", KeyDown(SDLK_F11), {Extended(133)}},
      {"F12", KeyDown(SDLK_F12), {Extended(134)}},
      {"Shift+Up keeps its code", KeyDown(SDLK_UP, KMOD_LSHIFT), {Extended(72)}},
      {"Ctrl+A", KeyDown(SDLK_a, KMOD_LCTRL), {Key(1)}},
      {"Ctrl+Z", KeyDown(SDLK_z, KMOD_RCTRL), {Key(26)}},
      {"keypad 8, Num Lock off", KeyDown(SDLK_KP_8), {Extended(72)}},
      {"keypad 0, Num Lock off", KeyDown(SDLK_KP_0), {Extended(82)}},
      {"keypad point, Num Lock off", KeyDown(SDLK_KP_PERIOD), {Extended(83)}},
      // With Num Lock on the keypad types digits, which come as text.
      {"keypad 8, Num Lock on", KeyDown(SDLK_KP_8, KMOD_NUM), {}},
      // Keys with text come only through the text event, so they are not doubled.
      {"the key A", KeyDown(SDLK_a), {}},
      {"the space bar", KeyDown(SDLK_SPACE), {}},
      {"a key let go", KeyUp(SDLK_RETURN), {}},
      {"Shift alone", KeyDown(SDLK_LSHIFT, KMOD_LSHIFT), {}},
  });
}

// clang-format off
TEST(WindowKeys, TextGivesCodePage437Characters) {
  // The bytes C3 A9 decode to U+00E9, which code page 437 holds at 0x82. C1 81 would decode to
  // 0x41, the letter A, but UTF-8 allows only the one-byte form, so just the b after it is
  // expected. Literals are split before a and b because a hex escape would swallow those letters
  // as further digits.
  ExpectDecodes({
      {"a letter", Text("A"), {Key('A')}},
      {"a space", Text(" "), {Key(' ')}},
      {"two characters at once", Text("ab"), {Key('a'), Key('b')}},
      {"e acute", Text("\xC3\xA9"), {Key(0x82)}},
      {"u umlaut", Text("\xC3\xBC"), {Key(0x81)}},
      {"pound sign", Text("\xC2\xA3"), {Key(0x9C)}},
      {"light shade", Text("\xE2\x96\x91"), {Key(0xB0)}},
      {"a character the code page lacks is dropped", Text("\xE2\x82\xAC" "x"), {Key('x')}},
      {"broken UTF-8 is dropped", Text("\xC3" "a\x80"), {Key('a')}},
      {"an overlong form is dropped", Text("\xC1\x81" "b"), {Key('b')}},
  });
}

TEST(WindowKeys, BreakCloseFullScreenAndRedraw) {
  // Ctrl+C must give a break in place of the 3 that the rule for Ctrl and a letter would yield,
  // and Alt+Enter must give the toggle alone, without a 13 beside it. Pause counts only with Ctrl,
  // while Cancel needs no modifier.
  ExpectDecodes({
      {"Ctrl+C", KeyDown(SDLK_c, KMOD_LCTRL), {kBreak}},
      {"Ctrl+Break", KeyDown(SDLK_PAUSE, KMOD_RCTRL), {kBreak}},
      {"Cancel", KeyDown(SDLK_CANCEL), {kBreak}},
      {"Pause alone", KeyDown(SDLK_PAUSE), {}},
      {"the window's close button", WindowEvent(SDL_WINDOWEVENT_CLOSE),
       {Only(WindowInputKind::kClose)}},
      {"quit (the last window closed, or a signal)", Quit(), {Only(WindowInputKind::kClose)}},
      {"Alt+Enter", KeyDown(SDLK_RETURN, KMOD_LALT), {Only(WindowInputKind::kToggleFullScreen)}},
      {"Alt+keypad Enter", KeyDown(SDLK_KP_ENTER, KMOD_RALT),
       {Only(WindowInputKind::kToggleFullScreen)}},
      {"exposed", WindowEvent(SDL_WINDOWEVENT_EXPOSED), {Only(WindowInputKind::kRedraw)}},
      {"resized", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), {Only(WindowInputKind::kRedraw)}},
      {"moved", WindowEvent(SDL_WINDOWEVENT_MOVED), {}},
  });
}
// clang-format on

}  // namespace
}  // namespace ansicomic
