// How the terminal is asked for colours: 24-bit RGB, or the nearest of the xterm 256.
#pragma once

#include <cstdint>

namespace ansicomic {

enum class ColourMode : std::uint8_t { kTrueColour, kPalette256 };

}  // namespace ansicomic
