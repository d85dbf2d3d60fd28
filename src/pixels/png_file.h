// Pictures written as PNG files (libpng), for screenshots and recorded frames.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ansicomic {

// `pixels` (0x00RRGGBB, row by row from the top left) as the bytes of an 8-bit RGB PNG file;
// empty if they cannot be encoded.
std::string EncodePng(std::span<const std::uint32_t> pixels, int width, int height);

// Writes the picture to `path`, which appears only once it is complete (through a temporary
// file of a name of its own). Returns false, leaving no file, on failure.
bool WritePng(const std::string& path, std::span<const std::uint32_t> pixels, int width,
              int height);

}  // namespace ansicomic
