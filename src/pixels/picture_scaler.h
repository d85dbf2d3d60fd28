// The window's picture brought to the size of the window, sharply: each dot is enlarged by whole
// factors (the smallest that reach the size), then the enlarged picture is scaled the rest of the
// way down smoothly. Dots stay sharp and rows and columns even at any size; only the edges between
// dots blend. Done on the CPU, a row band at a time, so that a drawing that changes a few rows of
// text (the pause prompt) costs only those rows.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ansicomic {

class PictureScaler {
 public:
  // From a picture of source_width x source_height to one of width x height (each at least 1).
  void SetSizes(int source_width, int source_height, int width, int height);
  int width() const { return static_cast<int>(columns_.size()); }
  int height() const { return static_cast<int>(rows_.size()); }

  // The rows of the scaled picture that show any of the source rows [first, last).
  std::pair<int, int> RowsShowing(int first, int last) const;

  // Writes rows [first, last) of the scaled picture of `source` (0x00RRGGBB pixels, row by row)
  // to `out`, whose rows are `pitch` pixels apart; out points at the scaled picture's row 0.
  void Scale(std::span<const std::uint32_t> source, int first, int last, std::uint32_t* out,
             std::size_t pitch);

 private:
  // An output dot between two source dots: a, and b with weight 0-256.
  struct Tap {
    int a = 0;
    int b = 0;
    std::uint32_t weight_b = 0;
  };
  static std::vector<Tap> Taps(int source_size, int size);
  void ScaleRow(std::span<const std::uint32_t> source, int row, std::vector<std::uint32_t>& out);

  int source_width_ = 0;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<std::uint32_t> upper_;  // a source row scaled across
  std::vector<std::uint32_t> lower_;
  int upper_row_ = -1;
  int lower_row_ = -1;
};

// Between two 0x00RRGGBB colours: `weight_b` of 256 parts b.
constexpr std::uint32_t BlendPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight_b) {
  const std::uint32_t weight_a = 256 - weight_b;
  const std::uint32_t red_blue = ((a & 0xFF00FF) * weight_a + (b & 0xFF00FF) * weight_b) >> 8;
  const std::uint32_t green = ((a & 0x00FF00) * weight_a + (b & 0x00FF00) * weight_b) >> 8;
  return (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace ansicomic
