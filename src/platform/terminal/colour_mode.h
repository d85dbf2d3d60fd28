// How the terminal is asked for colours and characters.
#pragma once

#include <cstdint>

namespace ansicomic {

enum class ColourMode : std::uint8_t {
  kTrueColour,  // 24-bit SGR colours, the composed colours exactly
  kPalette256,  // the nearest of the xterm 256 colours (cube and greys), in OKLab
  kStandard16,  // the nearest of the terminal's 16 (or 8) standard colours, in OKLab
  // Palette mode: cells in the 16 indexed colours (SGR 30-37, 90-97, 40-47), each text colour
  // in its own index, and the terminal's palette entries set to the DAC's colours. A fade then
  // costs a few palette entries per step and no cell at all. Only for terminals that repaint
  // the cells drawn in an entry when it changes. The surround is drawn in colour 0, as the VGA
  // draws its border, so it is black as long as colour 0's entry is.
  kPalette,
};

// How palette entries are set in palette mode: OSC 4 with every changed entry in one sequence
// (xterm and most emulators), OSC 4 with one entry in each (for terminals that take only the
// first, st among them), or the Linux console's own ESC ] P.
enum class PaletteDialect : std::uint8_t { kOsc4, kOsc4EachEntry, kLinuxConsole };

// UTF-8, or (any other locale) one byte per cell: ASCII with DEC line drawing (charset.h).
enum class CharacterSet : std::uint8_t { kUtf8, kAscii };

// The terminal's index (SGR 30 + n) of a PC text colour, and back: the PC numbers blue as 1
// and red as 4, ANSI the other way round; the bright bit is bit 3 in both.
constexpr std::uint8_t PcToAnsiColour(std::uint8_t colour) {
  return static_cast<std::uint8_t>((colour & 0x0A) | ((colour & 1) << 2) | ((colour >> 2) & 1));
}
constexpr std::uint8_t AnsiToPcColour(std::uint8_t index) { return PcToAnsiColour(index); }

}  // namespace ansicomic
