#include "platform/terminal/charset.h"

#include <array>

namespace ansicomic {

namespace {

// The ASCII stand-in of each code page 437 byte, 16 a row; 20h-7Eh are themselves. The entries
// of line and box characters are their DEC special graphics bytes (see kLineDrawing).
constexpr std::string_view kStandIns =
    " oov****#oooodd*"  // 00h: blank, faces, suits, bullets, circles, signs, notes, sun
    "><|!PS-|^v><L-^v"  // 10h: triangles, arrows, marks
    "\x20!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~^"  // 60h-7Fh, 7Fh the house
    "CueaaaaceeeiiiAA"                 // 80h
    "EaAooouuyOUcLYPf"                 // 90h
    "aiounNao?--//!<>"                 // A0h
    ".:#xuuukkuxkjjjk"                 // B0h: shades, then lines
    "mvwtqnttmlvwtqnv"                 // C0h
    "vwwmmllnnjl#_[]\""                // D0h: lines, then blocks
    "aBGnEsutOOOdoen8"                 // E0h
    "=+><()/~o..vn2# ";                // F0h
static_assert(kStandIns.size() == 256);

constexpr bool IsLineDrawing(std::uint8_t cp437) { return cp437 >= 0xB3 && cp437 <= 0xDA; }

constexpr std::array<NarrowGlyph, 256> MakeTable() {
  std::array<NarrowGlyph, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = NarrowGlyph{kStandIns[i], IsLineDrawing(static_cast<std::uint8_t>(i))};
  return table;
}

constexpr std::array<NarrowGlyph, 256> kTable = MakeTable();

}  // namespace

NarrowGlyph Cp437ToNarrow(std::uint8_t cp437) { return kTable[cp437]; }

}  // namespace ansicomic
