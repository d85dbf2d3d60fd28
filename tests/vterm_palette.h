// Palette changes for libvterm, which leaves OSC sequences to its user, taken as xterm takes
// them: OSC 4 sets entries (index;colour pairs, colours as rgb: with 1 to 4 hex digits a
// component), OSC 104 puts the listed entries back, or all of them without a list. Cells drawn
// in an index show the entry's new colour, so tests see what a terminal that repaints would
// show.
#pragma once

#include <vterm.h>

#include <array>
#include <cstdint>
#include <optional>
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

  // An entry as 0xRRGGBB.
  std::uint32_t Colour(int index) const {
    VTermColor colour;
    vterm_state_get_palette_color(state_, index, &colour);
    return static_cast<std::uint32_t>(colour.rgb.red << 16 | colour.rgb.green << 8 |
                                      colour.rgb.blue);
  }
  // Sets an entry as a user would have before the program started (OSC 104 does not bring it
  // back: it brings back libvterm's own).
  void Set(int index, std::uint32_t rgb) {
    VTermColor colour;
    vterm_color_rgb(&colour, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                    static_cast<uint8_t>(rgb));
    vterm_state_set_palette_color(state_, index, &colour);
  }

 private:
  // A number at the start of `text`, which it consumes.
  static std::optional<int> TakeNumber(std::string_view& text) {
    int value = 0;
    std::size_t length = 0;
    while (length < text.size() && length < 4 && text[length] >= '0' && text[length] <= '9')
      value = value * 10 + (text[length++] - '0');
    if (length == 0) return std::nullopt;
    text.remove_prefix(length);
    return value;
  }

  static int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  }

  // "rgb:" and three components of 1 to 4 hex digits, each scaled to 8 bits as X does.
  static std::optional<VTermColor> TakeColour(std::string_view& text) {
    if (text.substr(0, 4) != "rgb:") return std::nullopt;
    text.remove_prefix(4);
    std::array<std::uint8_t, 3> components{};
    for (std::size_t i = 0; i < components.size(); ++i) {
      unsigned value = 0;
      unsigned digits = 0;
      while (!text.empty() && digits < 5 && HexValue(text[0]) >= 0) {
        value = value * 16 + static_cast<unsigned>(HexValue(text[0]));
        text.remove_prefix(1);
        ++digits;
      }
      if (digits == 0 || digits > 4) return std::nullopt;
      const unsigned largest = (1U << (4 * digits)) - 1;
      components[i] = static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
      if (i < 2) {
        if (text.empty() || text[0] != '/') return std::nullopt;
        text.remove_prefix(1);
      }
    }
    VTermColor colour;
    vterm_color_rgb(&colour, components[0], components[1], components[2]);
    return colour;
  }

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
    return static_cast<VtermPalette*>(user)->Handle(std::string_view(command, length));
  }
#endif

  // `text` is the whole OSC sequence between "ESC ]" and its terminator.
  int Handle(std::string_view text) {
    if (text == "104") {
      ++resets_;
      for (int index = 0; index < 16; ++index) Reset(index);
      return 1;
    }
    if (text.substr(0, 4) == "104;") {
      ++resets_;
      text.remove_prefix(4);
      while (const std::optional<int> index = TakeNumber(text)) {
        Reset(*index);
        if (text.empty() || text[0] != ';') break;
        text.remove_prefix(1);
      }
      return 1;
    }
    if (text.substr(0, 2) != "4;") return 0;
    text.remove_prefix(2);
    // As xterm: the pairs up to one it cannot read, which it ignores with the rest.
    while (!text.empty()) {
      const std::optional<int> index = TakeNumber(text);
      if (!index || *index > 255 || text.empty() || text[0] != ';') return 1;
      text.remove_prefix(1);
      const std::optional<VTermColor> colour = TakeColour(text);
      if (!colour) return 1;  // a query ("?") among them: answered by the session, if at all
      vterm_state_set_palette_color(state_, *index, &*colour);
      ++changes_;
      if (text.empty() || text[0] != ';') return 1;
      text.remove_prefix(1);
    }
    return 1;
  }

  void Reset(int index) {
    if (index >= 0 && index < 16)
      vterm_state_set_palette_color(state_, index, &defaults_[static_cast<std::size_t>(index)]);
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
