// A real terminal emulator for tests: libvterm's screen, fed the bytes our terminal code writes,
// read back cell by cell. Its default colours are odd values that nothing draws on purpose, so
// a cell left in the default colours never passes for black. It takes palette changes (OSC 4,
// OSC 104) as xterm does.
#pragma once

#include <vterm.h>

#include <memory>
#include <string_view>

#include "vga/colour.h"
#include "vterm_palette.h"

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
    palette_.Attach(screen_, state_);
  }

  int PaletteChanges() const { return palette_.Changes(); }
  int PaletteResets() const { return palette_.Resets(); }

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

  VtermPalette palette_;
  std::unique_ptr<VTerm, decltype(&vterm_free)> vterm_;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;  // a fresh terminal shows its cursor
};

}  // namespace ansicomic::testing
