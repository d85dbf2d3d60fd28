/*
 * Scales a picture in two steps: each source row it needs is scaled across, then two such rows are
 * blended into an output row. SetSizes has to come first, as it works out the column and row taps
 * that the rest reads. RowsShowing turns a range of changed source rows into the band to pass to
 * Scale, which draws that band alone.
 */
#include "pixels/picture_scaler.h"

#include <algorithm>
#include <cmath>

namespace ansicomic {

std::vector<PictureScaler::Tap> PictureScaler::Taps(int source_size, int size) {
  // Rounded up, so the enlarged picture is at least as large as the output: 400 dots to 1000 take
  // factor 3, giving 1200.
  const int factor = std::max(1, (size + source_size - 1) / source_size);
  const int enlarged = source_size * factor;
  std::vector<Tap> taps(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    // The centre of output dot i in the enlarged picture, in its dots' own coordinates (dot k
    // spans k to k+1, its centre at k + 0.5), as a smooth scaling samples it.
    const double at = std::clamp((i + 0.5) * enlarged / size - 0.5, 0.0, enlarged - 1.0);
    // For 2 dots to 3 the factor is 2 and the enlarged size 4: the middle dot has `at` 1.5, so k
    // is 1, a is 0, b is 1 and the weight 128, an even blend.
    const int k = static_cast<int>(std::floor(at));
    const int next = std::min(k + 1, enlarged - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.a = k / factor;
    tap.b = next / factor;
    tap.weight_b = tap.a == tap.b ? 0 : static_cast<std::uint32_t>(std::lround((at - k) * 256.0));
  }
  return taps;
}

void PictureScaler::SetSizes(int source_width, int source_height, int width, int height) {
  source_width_ = source_width;
  columns_ = Taps(source_width, std::max(1, width));
  rows_ = Taps(source_height, std::max(1, height));
  upper_.assign(columns_.size(), 0);
  lower_.assign(columns_.size(), 0);
  upper_row_ = lower_row_ = -1;
}

std::pair<int, int> PictureScaler::RowsShowing(int first, int last) const {
  // `b` counts only with a weight, since otherwise Scale does not read it.
  auto shows = [&](const Tap& tap) {
    return (tap.a >= first && tap.a < last) ||
           (tap.weight_b != 0 && tap.b >= first && tap.b < last);
  };
  int top = 0;
  while (top < height() && !shows(rows_[static_cast<std::size_t>(top)])) ++top;
  int bottom = height();
  while (bottom > top && !shows(rows_[static_cast<std::size_t>(bottom - 1)])) --bottom;
  // Both are height() when no row shows the range, which makes an empty band.
  return {top, bottom};
}

void PictureScaler::ScaleRow(std::span<const std::uint32_t> source, int row,
                             std::vector<std::uint32_t>& out) {
  const std::uint32_t* in =
      source.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(source_width_);
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    const Tap& tap = columns_[x];
    out[x] = tap.weight_b == 0 ? in[tap.a] : BlendPixels(in[tap.a], in[tap.b], tap.weight_b);
  }
}

void PictureScaler::Scale(std::span<const std::uint32_t> source, int first, int last,
                          std::uint32_t* out, std::size_t pitch) {
  upper_row_ = lower_row_ = -1;  // the source may have changed since the last call
  for (int y = std::max(0, first); y < std::min(last, height()); ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    if (upper_row_ != tap.a) {
      // Going down, the old lower row is often the next upper one; swapping saves scaling it
      // again.
      if (lower_row_ == tap.a) {
        std::swap(upper_, lower_);
        std::swap(upper_row_, lower_row_);
      } else {
        ScaleRow(source, tap.a, upper_);
        upper_row_ = tap.a;
      }
    }
    std::uint32_t* line = out + static_cast<std::size_t>(y) * pitch;
    if (tap.weight_b == 0) {
      std::copy(upper_.begin(), upper_.end(), line);
      continue;
    }
    if (lower_row_ != tap.b) {
      ScaleRow(source, tap.b, lower_);
      lower_row_ = tap.b;
    }
    for (std::size_t x = 0; x < upper_.size(); ++x)
      line[x] = BlendPixels(upper_[x], lower_[x], tap.weight_b);
  }
}

}  // namespace ansicomic
