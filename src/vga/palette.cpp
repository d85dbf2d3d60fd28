/*
 * Computes the text palette, maps text colours to its entries and puts it into a fresh frame.
 */
#include "vga/palette.h"

#include <array>

namespace ansicomic {

DacPalette VgaTextPalette() {
  DacPalette palette{};
  // Index 20 (010100b) has bits 2 and 4 set: red 42, green 21, blue 0, the brown of colour 6.
  auto component = [](std::size_t index, int primary_bit, int secondary_bit) {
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
  // The mask keeps the index inside the table: 16 reads entry 0.
  return kEntries[colour & 15];
}

Frame BlankDisplay() {
  Frame frame;
  frame.dac = VgaTextPalette();
  return frame;
}

}  // namespace ansicomic
