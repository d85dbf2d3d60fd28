// The display hardware outside the console: the VGA colour look-up table (DAC) and the cursor
// shape. The emulated display keeps both in the console's frame, so a DAC write shows on every
// cell that uses the entry at the next present, as on the real hardware.
#pragma once

#include <cstdint>

#include "platform/frame.h"
#include "vga/palette.h"  // the palette and display that these change

namespace ansicomic {

// Components are kept to their low six bits, as the hardware does.
void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void GetDacEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

inline constexpr CursorShape kHiddenCursorShape{0x26, 0x07};
inline constexpr CursorShape kRestoredCursorShape{0x05, 0x06};

void HideCursor();
void RestoreCursor();

}  // namespace ansicomic
