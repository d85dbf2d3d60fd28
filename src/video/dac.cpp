/*
 * Builds the colour text palette, and reads and writes the DAC entries and cursor shape in the
 * console's own frame. BlankDisplay returns a separate frame and leaves the console's alone.
 */
#include "video/dac.h"

#include <array>

#include "console/console.h"

namespace ansicomic {

DacPalette VgaTextPalette() {
  DacPalette palette{};
  auto component = [](std::size_t index, int primary_bit, int secondary_bit) {
    // Index 20 is binary 010100: bit 2 gives red 42, bit 4 gives green 21 and blue stays 0.
    return static_cast<std::uint8_t>(((index >> primary_bit) & 1) * 42 +
                                     ((index >> secondary_bit) & 1) * 21);
  };
  for (std::size_t i = 0; i < 64; ++i)
    palette[i] = DacEntry{component(i, 2, 5), component(i, 1, 4), component(i, 0, 3)};
  return palette;
}

std::uint8_t DacIndexForColour(std::uint8_t colour) {
  static constexpr std::array<std::uint8_t, 16> kEntries = {0,  1,  2,  3,  4,  5,  20, 7,
                                                            56, 57, 58, 59, 60, 61, 62, 63};
  // The mask keeps the index inside the table: 22 reads as 6 and gives 20.
  return kEntries[colour & 15];
}

Frame BlankDisplay() {
  Frame frame;
  frame.dac = VgaTextPalette();
  return frame;
}

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // Masking wraps rather than clamps: 64 is stored as 0.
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
