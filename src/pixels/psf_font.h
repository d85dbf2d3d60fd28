// Reading PSF console fonts (versions 1 and 2, as the kbd and console-data packages ship them)
// and picking the glyph of each code page 437 byte. Used by the build's font tool.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "pixels/font.h"

namespace ansicomic {

struct PsfError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An 8x16 font: its glyphs in file order and, when the file has a Unicode table, the characters
// that each glyph draws.
struct PsfFont {
  std::vector<Glyph> glyphs;
  std::vector<std::vector<char32_t>> characters;  // one list per glyph; empty without a table
};

// Throws PsfError for anything but a whole 8x16 PSF font.
PsfFont ParsePsf(std::span<const std::uint8_t> bytes);

// The glyph of every code page 437 byte. With a Unicode table each byte takes the glyph listed
// for its character (Cp437ToUnicode), wherever the file keeps it; without one the file's glyphs
// are taken to be in code page 437 order. Throws PsfError naming the first byte without a glyph.
std::array<Glyph, 256> Cp437Glyphs(const PsfFont& font);

}  // namespace ansicomic
