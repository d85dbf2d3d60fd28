// The one colour pipeline of every back end: cell attribute -> colour number (foreground 0-15,
// background 0-7, blink bit) -> DAC entry -> 6-bit RGB -> 8-bit RGB.
#pragma once

#include <cstdint>

#include "platform/frame.h"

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

struct CellColours {
  Rgb8 foreground;
  Rgb8 background;
  bool glyph_visible = true;  // false in the off phase of a blinking cell
};

// The colours a cell shows through `dac`. A cell with the blink bit shows its glyph only while
// `blink_phase_on`; in the off phase the foreground equals the background.
CellColours ComposeCell(Cell cell, const DacPalette& dac, bool blink_phase_on);

// The VGA blink rate: 16 frames of 70 Hz on, 16 off.
inline constexpr long long kBlinkHalfPeriodUs = 16LL * 1000000 / 70;
constexpr bool BlinkPhaseOn(long long time_us) { return (time_us / kBlinkHalfPeriodUs) % 2 == 0; }

}  // namespace ansicomic
