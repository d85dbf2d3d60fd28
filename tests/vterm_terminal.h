// A real terminal emulator for tests: libvterm's screen, fed the bytes our terminal code writes,
// read back cell by cell. Its default colours are odd values that nothing draws on purpose, so
// a cell left in the default colours never passes for black. It also takes palette changes as
// xterm does, OSC 4 (index;rgb:rr/gg/bb pairs) and OSC 104 (all entries back to their
// defaults), which libvterm leaves to its user: cells drawn in an index show the new colour.
#pragma once

#include <vterm.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "video/colour.h"

namespace ansicomic::testing {

class VtermTerminal {
 public:
  struct CellView {
    char32_t ch = 0;  // 0 for a cell never written or erased
    int width = 1;
    VTermColor foreground{};
    VTermColor background{};
    VTermScreenCellAttrs attrs{};
    bool Blank() const { return ch == 0 || ch == U' '; }
  };

  static constexpr Rgb8 kDefaultForeground{1, 2, 3};
  static constexpr Rgb8 kDefaultBackground{4, 5, 6};

  VtermTerminal(int rows, int columns) : vterm_(vterm_new(rows, columns), &vterm_free) {
    vterm_set_utf8(vterm_.get(), 1);
    screen_ = vterm_obtain_screen(vterm_.get());
    state_ = vterm_obtain_state(vterm_.get());
    callbacks_.settermprop = &VtermTerminal::SetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    VTermColor foreground;
    VTermColor background;
    vterm_color_rgb(&foreground, kDefaultForeground.red, kDefaultForeground.green,
                    kDefaultForeground.blue);
    vterm_color_rgb(&background, kDefaultBackground.red, kDefaultBackground.green,
                    kDefaultBackground.blue);
    vterm_state_set_default_colors(state_, &foreground, &background);
    for (int index = 0; index < 16; ++index)
      vterm_state_get_palette_color(state_, index,
                                    &default_palette_[static_cast<std::size_t>(index)]);
    fallbacks_.osc = &VtermTerminal::Osc;
    vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
  }

  int PaletteChanges() const { return palette_changes_; }
  int PaletteResets() const { return palette_resets_; }

  void Feed(std::string_view bytes) {
    if (!bytes.empty()) vterm_input_write(vterm_.get(), bytes.data(), bytes.size());
  }

  void Resize(int rows, int columns) { vterm_set_size(vterm_.get(), rows, columns); }

  int Rows() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vterm_.get(), &rows, &columns);
    return rows;
  }
  int Columns() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vterm_.get(), &rows, &columns);
    return columns;
  }

  // 0-based terminal coordinates.
  CellView At(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return {cell.chars[0], cell.width, cell.fg, cell.bg, cell.attrs};
  }

  VTermPos Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(state_, &position);
    return position;
  }
  bool CursorVisible() const { return cursor_visible_; }

  // The colour as RGB, whether the cell holds it as RGB or as a palette index.
  Rgb8 ToRgb(VTermColor colour) const {
    vterm_state_convert_color_to_rgb(state_, &colour);
    return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  }

 private:
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<VtermTerminal*>(user)->cursor_visible_ = value->boolean != 0;
    return 1;
  }

  static int Osc(const char* command, size_t length, void* user) {
    auto& self = *static_cast<VtermTerminal*>(user);
    const std::string text(command, length);
    if (text == "104") {
      ++self.palette_resets_;
      for (int index = 0; index < 16; ++index)
        vterm_state_set_palette_color(self.state_, index,
                                      &self.default_palette_[static_cast<std::size_t>(index)]);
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
      vterm_state_set_palette_color(self.state_, index, &colour);
      ++self.palette_changes_;
      at += static_cast<std::size_t>(used) + 1;  // and the ';' before the next pair
    }
    return 1;
  }

  std::array<VTermColor, 16> default_palette_{};
  VTermParserCallbacks fallbacks_{};
  int palette_changes_ = 0;
  int palette_resets_ = 0;
  std::unique_ptr<VTerm, decltype(&vterm_free)> vterm_;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;  // a fresh terminal shows its cursor
};

}  // namespace ansicomic::testing
