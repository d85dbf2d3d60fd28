// Pictures written as PNG files (libpng), for screenshots and recorded frames.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ansicomic {

// Writes `pixels` (0x00RRGGBB, row by row from the top left) as an 8-bit RGB PNG. The file
// appears under `path` only once it is complete. Returns false, leaving no file, on failure.
bool WritePng(const std::string& path, std::span<const std::uint32_t> pixels, int width,
              int height);

}  // namespace ansicomic
