// Reading the PNG files that the recorder and the window's screenshots write, for tests.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/rasteriser.h"
#include "vga/colour.h"

namespace ansicomic::testing {

// Decodes a PNG file into 0x00RRGGBB pixels and gives its size; empty if it cannot be read.
inline std::vector<std::uint32_t> ReadPng(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!read) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<std::uint32_t> pixels(rgb.size() / 3);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = PackRgb(Rgb8{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
  return pixels;
}

// Decodes a PNG file into 0x00RRGGBB pixels; empty if it is no 720x400 PNG.
inline std::vector<std::uint32_t> ReadPng(const std::string& path) {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels = ReadPng(path, width, height);
  if (width != kPictureWidth || height != kPictureHeight) return {};
  return pixels;
}

}  // namespace ansicomic::testing
