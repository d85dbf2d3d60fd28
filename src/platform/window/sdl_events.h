// What the window's SDL events mean to the program: keys as the PC keyboard's codes (a character
// code, or 0 followed by a scan code for an extended key), the break request, closing the window,
// the full-screen toggle and the need to draw the picture again. The platform acts on the result;
// this file only decodes, so it can be tested with made-up events.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/shared/input_event.h"

namespace ansicomic {

enum class WindowInputKind : std::uint8_t {
  kInput,             // `input` goes to the console: a key, or the break request
  kClose,             // the window was closed (or the program asked to quit)
  kToggleFullScreen,  // Alt+Enter
  kRedraw,            // the window was exposed or resized
};

struct WindowInput {
  WindowInputKind kind = WindowInputKind::kInput;
  InputEvent input;
  friend bool operator==(WindowInput, WindowInput) = default;
};

// The inputs of one event: none, one, or one per character of a text event.
class WindowInputs {
 public:
  static constexpr std::size_t kCapacity = SDL_TEXTINPUTEVENT_TEXT_SIZE;

  void Add(WindowInput input) {
    if (count_ < kCapacity) items_[count_++] = input;
  }
  const WindowInput* begin() const { return items_.data(); }
  const WindowInput* end() const { return items_.data() + count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const WindowInput& operator[](std::size_t i) const { return items_[i]; }

 private:
  std::array<WindowInput, kCapacity> items_{};
  std::size_t count_ = 0;
};

// Characters come from text events (as their code page 437 bytes; characters that the code page
// lacks are dropped); keys without a character (Enter, Esc, Backspace, Tab, arrows, editing keys,
// F1-F12, the keypad's keys with Num Lock off) and Ctrl with a letter come from key events.
WindowInputs DecodeSdlEvent(const SDL_Event& event);

}  // namespace ansicomic
