// Pictures written as PNG files (libpng), for screenshots and recorded frames.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ansicomic {

// `pixels` (0x00RRGGBB, row by row from the top left) as the bytes of an 8-bit RGB PNG file;
// empty if they cannot be encoded.
std::string EncodePng(std::span<const std::uint32_t> pixels, int width, int height);

// `pixels` as 0xAARRGGBB (alpha not premultiplied: 0 transparent, 255 opaque) as the bytes of an
// 8-bit RGBA PNG file; empty if they cannot be encoded.
std::string EncodePngWithAlpha(std::span<const std::uint32_t> pixels, int width, int height);

// Writes the picture to `path`, which appears only once it is complete (through a temporary
// file of a name of its own). Returns false, leaving no file, on failure.
bool WritePng(const std::string& path, std::span<const std::uint32_t> pixels, int width,
              int height);
// The same for a picture with alpha, as EncodePngWithAlpha takes it.
bool WritePngWithAlpha(const std::string& path, std::span<const std::uint32_t> pixels, int width,
                       int height);

}  // namespace ansicomic
