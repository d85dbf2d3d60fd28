// The PC keyboard's scan codes, as the BIOS gives them for an extended key: ReadKey gives 0, then
// the scan code. Every back end's key decoding (terminal bytes, window events, browser keys)
// names its keys from this one table.
#pragma once

#include <cstdint>

namespace ansicomic {

enum class ScanCode : std::uint8_t {
  kUnknown = 0,  // a key the PC keyboard has no code for: ReadKey gives 0, then 0
  kCtrlAt = 3,   // Ctrl-@ (Ctrl-Space on a terminal)
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kInsert = 82,
  kDelete = 83,
  kF11 = 133,
  kF12 = 134,
};

constexpr std::uint8_t Code(ScanCode scan_code) { return static_cast<std::uint8_t>(scan_code); }

}  // namespace ansicomic
