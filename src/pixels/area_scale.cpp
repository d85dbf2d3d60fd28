#include "pixels/area_scale.h"

#include <algorithm>
#include <array>

namespace ansicomic {
namespace {

// How much of source pixel `source` (0-based, within the area) output pixel `out` covers, when
// `side` source pixels make `size` output pixels. In units of 1/size of a source pixel, so that
// every weight is a whole number.
long long Coverage(int out, int source, int side, int size) {
  // Output pixel `out` spans [out*side, (out+1)*side) and source pixel `source` spans
  // [source*size, (source+1)*size), both in units of 1/size of a source pixel.
  const long long from = std::max<long long>(1LL * out * side, 1LL * source * size);
  const long long to = std::min<long long>(1LL * (out + 1) * side, 1LL * (source + 1) * size);
  return std::max<long long>(0, to - from);
}

}  // namespace

std::vector<std::uint32_t> ScaleSquare(std::span<const std::uint32_t> pixels, int width,
                                       PictureArea area, int size) {
  if (width <= 0 || size <= 0 || area.side <= 0 || area.left < 0 || area.top < 0 ||
      area.left + area.side > width)
    return {};
  const long long height = static_cast<long long>(pixels.size()) / width;
  if (area.top + area.side > height) return {};

  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(size) *
                                    static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    const int first_row = static_cast<int>(1LL * y * area.side / size);
    const int last_row = static_cast<int>(
        std::min<long long>(area.side - 1, (1LL * (y + 1) * area.side - 1) / size));
    for (int x = 0; x < size; ++x) {
      const int first_column = static_cast<int>(1LL * x * area.side / size);
      const int last_column = static_cast<int>(
          std::min<long long>(area.side - 1, (1LL * (x + 1) * area.side - 1) / size));
      std::array<long long, 3> sum{};
      long long total = 0;
      for (int row = first_row; row <= last_row; ++row) {
        const long long row_weight = Coverage(y, row, area.side, size);
        for (int column = first_column; column <= last_column; ++column) {
          const long long weight = row_weight * Coverage(x, column, area.side, size);
          const std::uint32_t pixel =
              pixels[static_cast<std::size_t>(area.top + row) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(area.left + column)];
          for (int channel = 0; channel < 3; ++channel)
            sum[static_cast<std::size_t>(channel)] +=
                weight * ((pixel >> (16 - 8 * channel)) & 0xFF);
          total += weight;
        }
      }
      std::uint32_t out = 0;
      for (int channel = 0; channel < 3; ++channel) {
        const long long mean = (sum[static_cast<std::size_t>(channel)] + total / 2) / total;
        out |= static_cast<std::uint32_t>(mean) << (16 - 8 * channel);
      }
      scaled[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
             static_cast<std::size_t>(x)] = out;
    }
  }
  return scaled;
}

}  // namespace ansicomic
