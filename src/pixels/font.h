// The window's character generator: the 256 code page 437 glyphs of an 8x16 VGA-style font, the
// table built into the program from the console-data package's default8x16 PSF font at build
// time (see psf_font_tool.cpp), so the program reads no font file when it runs.
#pragma once

#include <array>
#include <cstdint>

namespace ansicomic {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// One glyph: a byte per scan line from the top; bit 7 is the leftmost dot.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

// Indexed by the code page 437 byte.
extern const std::array<Glyph, 256> kCp437Font;

}  // namespace ansicomic
