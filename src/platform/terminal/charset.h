// Code page 437 on a terminal whose character set is not UTF-8: every glyph one byte, so that no
// row shifts. Line and box drawing goes through the DEC special graphics set (as terminal
// libraries draw their alternate character set: ESC ( 0 selects it, ESC ( B gives ASCII back);
// double and mixed lines become the single ones, the only ones it has. Everything else that is
// not ASCII gets a plain ASCII stand-in: letters without their accents, shades and blocks as
// characters of about their darkness, arrows and signs as the nearest ASCII sign.
#pragma once

#include <cstdint>
#include <string_view>

namespace ansicomic {

struct NarrowGlyph {
  char byte = ' ';
  bool line_drawing = false;  // `byte` is meant in the DEC special graphics set
};

NarrowGlyph Cp437ToNarrow(std::uint8_t cp437);

// In the DEC special graphics set these bytes show other glyphs than in ASCII; the others are
// the same in both, so drawing them needs no switch.
constexpr bool DiffersInLineDrawing(char byte) { return byte >= 0x5F && byte <= 0x7E; }

// Whether `glyph` must be drawn after a switch of set from the one selected (DEC special graphics
// where `line_drawing_selected`, else ASCII).
constexpr bool NeedsOtherSet(NarrowGlyph glyph, bool line_drawing_selected) {
  return glyph.line_drawing != line_drawing_selected &&
         (glyph.line_drawing || DiffersInLineDrawing(glyph.byte));
}

inline constexpr std::string_view kSelectLineDrawing = "\x1b(0";
inline constexpr std::string_view kSelectAscii = "\x1b(B";

}  // namespace ansicomic
