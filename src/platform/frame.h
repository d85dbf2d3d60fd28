// What the emulated PC text display holds at one moment: the 80x25 character cells, the
// 256-entry DAC of 6-bit components and the hardware cursor. The console owns one of these and
// hands it to the platform on every present; back ends only show it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ansicomic {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// One character cell: a code page 437 byte and an attribute byte (bits 0-3 foreground colour,
// bits 4-6 background colour, bit 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(Cell, Cell) = default;
};

using CellGrid = std::array<Cell, kScreenColumns * kScreenRows>;

// A DAC entry: red, green and blue intensities of six bits each (0-63).
struct DacEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(DacEntry, DacEntry) = default;
};

using DacPalette = std::array<DacEntry, 256>;

// The cursor shape as the BIOS takes it: bits 0-4 of each byte a scan line of the cell; bit 5 of
// the start byte switches the cursor off.
struct CursorShape {
  std::uint8_t start = 0x06;
  std::uint8_t end = 0x07;
  constexpr bool Visible() const { return (start & 0x20) == 0; }
  constexpr int FirstScanLine() const { return start & 0x1F; }
  constexpr int LastScanLine() const { return end & 0x1F; }
  friend bool operator==(CursorShape, CursorShape) = default;
};

struct Frame {
  CellGrid cells{};
  DacPalette dac{};
  CursorShape cursor_shape{};
  int cursor_column = 1;  // screen position of the cursor, 1-based
  int cursor_row = 1;

  // 1-based screen positions, as the console counts them.
  static constexpr std::size_t IndexOf(int column, int row) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }
  Cell& At(int column, int row) { return cells[IndexOf(column, row)]; }
  const Cell& At(int column, int row) const { return cells[IndexOf(column, row)]; }

  // Two frames are the same picture when every member is equal.
  friend bool operator==(const Frame&, const Frame&) = default;
};

}  // namespace ansicomic
