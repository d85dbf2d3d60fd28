#include "pixels/png_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace ansicomic {

bool WritePng(const std::string& path, std::span<const std::uint32_t> pixels, int width,
              int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return false;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
       ++i) {
    rgb.push_back(static_cast<std::uint8_t>(pixels[i] >> 16));
    rgb.push_back(static_cast<std::uint8_t>(pixels[i] >> 8));
    rgb.push_back(static_cast<std::uint8_t>(pixels[i]));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const std::string part = path + ".part";
  const bool written =
      png_image_write_to_file(&image, part.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!written || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

}  // namespace ansicomic
