// The display hardware outside the console: the VGA colour look-up table (DAC) and the cursor
// shape. The emulated display keeps both in the console's frame, so a DAC write shows on every
// cell that uses the entry at the next present, as on the real hardware.
#pragma once

#include <cstdint>

#include "platform/frame.h"

namespace ansicomic {

// The palette a VGA BIOS leaves after setting the colour text mode: entries 0-63 follow the EGA
// rule (index bits 00rgbRGB, 42 for a primary bit plus 21 for a secondary one), 64-255 black.
DacPalette VgaTextPalette();

// The text colour number (0-15) to the DAC entry that shows it, with the attribute controller's
// standard settings: 0-5 -> 0-5, 6 -> 20, 7 -> 7, 8-15 -> 56-63.
std::uint8_t DacIndexForColour(std::uint8_t colour);

// A fresh display: every cell a space in attribute 07h, the VGA palette, the BIOS cursor shape,
// the cursor at (1, 1).
Frame BlankDisplay();

// Components are kept to their low six bits, as the hardware does.
void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void GetDacEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

inline constexpr CursorShape kHiddenCursorShape{0x26, 0x07};
inline constexpr CursorShape kRestoredCursorShape{0x05, 0x06};

void HideCursor();
void RestoreCursor();

}  // namespace ansicomic
