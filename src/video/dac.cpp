/*
 * Reads and changes the palette and cursor shape directly in the console's frame, without
 * presenting it.
 */
#include "video/dac.h"

#include "console/console.h"

namespace ansicomic {

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The mask wraps and does not clamp: 63 stays 63 but 64 becomes 0, so scale components to 0-63
  // first.
  ConsoleDisplay().dac[index] =
      DacEntry{static_cast<std::uint8_t>(red & 63), static_cast<std::uint8_t>(green & 63),
               static_cast<std::uint8_t>(blue & 63)};
}

void GetDacEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  const DacEntry entry = ConsoleDisplay().dac[index];
  red = entry.red;
  green = entry.green;
  blue = entry.blue;
}

void HideCursor() { ConsoleDisplay().cursor_shape = kHiddenCursorShape; }
void RestoreCursor() { ConsoleDisplay().cursor_shape = kRestoredCursorShape; }

}  // namespace ansicomic
