#include "pixels/png_file.h"

#include <png.h>

#include <vector>

#include "files/output_files.h"

namespace ansicomic {

namespace {

// The bytes of a PNG file of `width` x `height` pixels, given as 8-bit `samples` laid out as
// `format` says (PNG_FORMAT_RGB or PNG_FORMAT_RGBA).
std::string EncodeSamples(const std::vector<std::uint8_t>& samples, int width, int height,
                          png_uint_32 format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  std::string bytes;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr) != 0) {
    bytes.resize(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, nullptr) == 0)
      size = 0;
    bytes.resize(size);
  }
  png_image_free(&image);
  return bytes;
}

// `pixels` as 8-bit samples: red, green, blue, then alpha (bits 24-31) if `with_alpha`; empty
// if `pixels` is too short or the size is not positive.
std::vector<std::uint8_t> Samples(std::span<const std::uint32_t> pixels, int width, int height,
                                  bool with_alpha) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixels.size() < count) return {};
  std::vector<std::uint8_t> samples;
  samples.reserve(count * (with_alpha ? 4 : 3));
  for (std::size_t i = 0; i < count; ++i) {
    samples.push_back(static_cast<std::uint8_t>(pixels[i] >> 16));
    samples.push_back(static_cast<std::uint8_t>(pixels[i] >> 8));
    samples.push_back(static_cast<std::uint8_t>(pixels[i]));
    if (with_alpha) samples.push_back(static_cast<std::uint8_t>(pixels[i] >> 24));
  }
  return samples;
}

}  // namespace

std::string EncodePng(std::span<const std::uint32_t> pixels, int width, int height) {
  const std::vector<std::uint8_t> samples = Samples(pixels, width, height, false);
  return samples.empty() ? std::string() : EncodeSamples(samples, width, height, PNG_FORMAT_RGB);
}

std::string EncodePngWithAlpha(std::span<const std::uint32_t> pixels, int width, int height) {
  const std::vector<std::uint8_t> samples = Samples(pixels, width, height, true);
  return samples.empty() ? std::string() : EncodeSamples(samples, width, height, PNG_FORMAT_RGBA);
}

bool WritePng(const std::string& path, std::span<const std::uint32_t> pixels, int width,
              int height) {
  const std::string bytes = EncodePng(pixels, width, height);
  // The two tests differ in sense: empty bytes mean failure, an empty message means success.
  return !bytes.empty() && WriteFileWhole(path, bytes).empty();
}

bool WritePngWithAlpha(const std::string& path, std::span<const std::uint32_t> pixels, int width,
                       int height) {
  const std::string bytes = EncodePngWithAlpha(pixels, width, height);
  return !bytes.empty() && WriteFileWhole(path, bytes).empty();
}

}  // namespace ansicomic
