// The VGA's colours in text mode as the BIOS sets them: the palette of the DAC's 256 entries,
// and the entry that shows each of the 16 text colours. A fresh display starts from them; the
// console's DAC writes (video/dac.h) change the frame's copy.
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

}  // namespace ansicomic
