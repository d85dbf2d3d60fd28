// Palette changes for libvterm, which leaves OSC sequences to its user: OSC 4 (index;rgb:rr/gg/bb
// pairs) sets entries, OSC 104 puts all of them back, as xterm does. Cells drawn in an index show
// the entry's new colour, so tests see what a terminal that repaints would show.
#pragma once

#include <vterm.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace ansicomic::testing {

class VtermPalette {
 public:
  // Takes over the OSC fallbacks of `screen`; keep the object alive as long as the screen.
  void Attach(VTermScreen* screen, VTermState* state) {
    state_ = state;
    for (int index = 0; index < 16; ++index)
      vterm_state_get_palette_color(state_, index, &defaults_[static_cast<std::size_t>(index)]);
    fallbacks_.osc = &VtermPalette::Osc;
    vterm_screen_set_unrecognised_fallbacks(screen, &fallbacks_, this);
  }

  int Changes() const { return changes_; }
  int Resets() const { return resets_; }

 private:
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
  // libvterm 0.2 and later hand over an OSC's number, then its text in fragments.
  static int Osc(int command, VTermStringFragment fragment, void* user) {
    auto& self = *static_cast<VtermPalette*>(user);
    if (fragment.initial) self.osc_text_.clear();
    self.osc_text_.append(fragment.str, fragment.len);
    if (!fragment.final) return 1;
    std::string text = std::to_string(command);
    if (!self.osc_text_.empty()) text.append(1, ';').append(self.osc_text_);
    return self.Handle(text);
  }
#else
  static int Osc(const char* command, size_t length, void* user) {
    return static_cast<VtermPalette*>(user)->Handle(std::string(command, length));
  }
#endif

  // `text` is the whole OSC sequence between "ESC ]" and its terminator.
  int Handle(const std::string& text) {
    if (text == "104") {
      ++resets_;
      for (int index = 0; index < 16; ++index)
        vterm_state_set_palette_color(state_, index, &defaults_[static_cast<std::size_t>(index)]);
      return 1;
    }
    if (text.rfind("4;", 0) != 0) return 0;
    std::size_t at = 2;
    while (at < text.size()) {
      int index = 0;
      unsigned red = 0;
      unsigned green = 0;
      unsigned blue = 0;
      int used = 0;
      if (std::sscanf(text.c_str() + at, "%d;rgb:%2x/%2x/%2x%n", &index, &red, &green, &blue,
                      &used) != 4 ||
          index < 0 || index > 255)
        return 1;  // as xterm, which ignores what it cannot parse
      VTermColor colour;
      vterm_color_rgb(&colour, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                      static_cast<uint8_t>(blue));
      vterm_state_set_palette_color(state_, index, &colour);
      ++changes_;
      at += static_cast<std::size_t>(used) + 1;  // and the ';' before the next pair
    }
    return 1;
  }

  VTermState* state_ = nullptr;
  std::array<VTermColor, 16> defaults_{};
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
  VTermStateFallbacks fallbacks_{};
  std::string osc_text_;
#else
  VTermParserCallbacks fallbacks_{};
#endif
  int changes_ = 0;
  int resets_ = 0;
};

}  // namespace ansicomic::testing
