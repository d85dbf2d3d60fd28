/*
 * Packs the pixels into RGB bytes, has libpng encode them in memory and hands the result to
 * WriteFileWhole, so no file is touched unless the encoding succeeded.
 */
#include "pixels/png_file.h"

#include <png.h>

#include <vector>

#include "files/output_files.h"

namespace ansicomic {

std::string EncodePng(std::span<const std::uint32_t> pixels, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Surplus pixels are ignored; too few would make the loop below read past the span.
  if (pixels.size() < count) return {};
  std::vector<std::uint8_t> rgb;
  rgb.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    rgb.push_back(static_cast<std::uint8_t>(pixels[i] >> 16));
    rgb.push_back(static_cast<std::uint8_t>(pixels[i] >> 8));
    rgb.push_back(static_cast<std::uint8_t>(pixels[i]));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  std::string bytes;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0) {
    bytes.resize(size);
    // On failure the 0 makes the resize below empty the string, which callers take as failure.
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) == 0)
      size = 0;
    bytes.resize(size);
  }
  png_image_free(&image);
  return bytes;
}

bool WritePng(const std::string& path, std::span<const std::uint32_t> pixels, int width,
              int height) {
  const std::string bytes = EncodePng(pixels, width, height);
  // The two tests differ in sense: empty bytes mean failure, an empty message means success.
  return !bytes.empty() && WriteFileWhole(path, bytes).empty();
}

}  // namespace ansicomic
