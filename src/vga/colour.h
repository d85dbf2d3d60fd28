// The one colour pipeline of every back end: cell attribute -> colour number (foreground 0-15,
// background 0-7, blink bit) -> DAC entry (vga/palette.h) -> 6-bit RGB -> 8-bit RGB.
#pragma once

#include <cstdint>

#include "platform/frame.h"
#include "vga/refresh.h"  // the blink phase that ComposeCell takes

namespace ansicomic {

// An 8-bit-per-channel colour as back ends draw it; distinct from the DAC's 6-bit DacEntry.
struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(Rgb8, Rgb8) = default;
};

// 0 -> 0, 63 -> 255, spreading the two low bits as the VGA's DAC outputs do.
constexpr std::uint8_t Expand6To8(std::uint8_t value) {
  value &= 63;
  return static_cast<std::uint8_t>((value << 2) | (value >> 4));
}

constexpr Rgb8 ToRgb8(DacEntry entry) {
  return {Expand6To8(entry.red), Expand6To8(entry.green), Expand6To8(entry.blue)};
}

// An Rgb8 as one number, 0x00RRGGBB: the rasteriser's pixels and the terminal's 24-bit colours.
constexpr std::uint32_t PackRgb(Rgb8 colour) {
  return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

struct CellColours {
  Rgb8 foreground;
  Rgb8 background;
  bool glyph_visible = true;  // false in the off phase of a blinking cell
};

// The colours a cell shows through `dac`. A cell with the blink bit shows its glyph only while
// `blink_phase_on`; in the off phase the foreground equals the background.
CellColours ComposeCell(Cell cell, const DacPalette& dac, bool blink_phase_on);

// Whether some cell has the blink bit: a frame that must be drawn again at every blink phase.
bool AnyCellBlinks(const Frame& frame);

}  // namespace ansicomic
