#include "record/yuv_converter.h"

#include <algorithm>
#include <cmath>

namespace ansicomic {

namespace {

// BT.709's luma weights.
constexpr double kRed = 0.2126;
constexpr double kBlue = 0.0722;
constexpr double kGreen = 1 - kRed - kBlue;

std::uint8_t ClampCode(long value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
}

std::uint8_t RoundChannel(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// The colour that a BT.709 limited-range decoder shows for `code`, each channel as a real
// number before it is rounded and clipped to 0-255.
struct DecodedColour {
  double red = 0;
  double green = 0;
  double blue = 0;
};

DecodedColour DecodeBt709(YuvCode code) {
  const double luma = (code.y - 16) / 219.0;
  const double blue_difference = (code.cb - 128) / 224.0;
  const double red_difference = (code.cr - 128) / 224.0;
  const double red = luma + 2 * (1 - kRed) * red_difference;
  const double blue = luma + 2 * (1 - kBlue) * blue_difference;
  const double green = (luma - kRed * red - kBlue * blue) / kGreen;
  return {255 * red, 255 * green, 255 * blue};
}

}  // namespace

YuvCode NearestYuvCode(std::uint32_t rgb) {
  const int red = static_cast<int>((rgb >> 16) & 0xFF);
  const int green = static_cast<int>((rgb >> 8) & 0xFF);
  const int blue = static_cast<int>(rgb & 0xFF);
  const double luma = (kRed * red + kGreen * green + kBlue * blue) / 255;
  const long y = std::lround(16 + 219 * luma);
  const long cb = std::lround(128 + 224 * (blue / 255.0 - luma) / (2 * (1 - kBlue)));
  const long cr = std::lround(128 + 224 * (red / 255.0 - luma) / (2 * (1 - kRed)));
  // The rounded code can be a step off in each channel; a neighbour up to two steps away in
  // each code may decode nearer. Decoders differ in the last fraction of a step, so a value
  // that lies within kMargin of half a step counts as rounded the worse way. The best code is
  // the nearest once rounded, then the nearest before rounding, then the least changed.
  constexpr double kMargin = 0.05;
  const auto rounded_error = [](double shown, int wanted) {
    const auto error = [wanted](double value) {
      const double difference = RoundChannel(value) - wanted;
      return difference * difference;
    };
    return std::max(error(shown - kMargin), error(shown + kMargin));
  };
  YuvCode best{ClampCode(y), ClampCode(cb), ClampCode(cr)};
  double best_error = 1e30;
  for (long dy = -2; dy <= 2; ++dy)
    for (long dcb = -2; dcb <= 2; ++dcb)
      for (long dcr = -2; dcr <= 2; ++dcr) {
        const YuvCode code{ClampCode(y + dy), ClampCode(cb + dcb), ClampCode(cr + dcr)};
        const DecodedColour shown = DecodeBt709(code);
        const double rounded = rounded_error(shown.red, red) + rounded_error(shown.green, green) +
                               rounded_error(shown.blue, blue);
        const auto squared = [](double a, double b) { return (a - b) * (a - b); };
        const double exact =
            squared(shown.red, red) + squared(shown.green, green) + squared(shown.blue, blue);
        const double error =
            rounded * 1e6 + exact * 1e2 + static_cast<double>(dy * dy + dcb * dcb + dcr * dcr);
        if (error < best_error) {
          best_error = error;
          best = code;
        }
      }
  return best;
}

YuvConverter::YuvConverter()
    : table_(kTableSize),
      last_raster_(kPicturePixels),
      luma_(std::size_t{kVideoWidth} * kVideoHeight),
      cb_(kPicturePixels),
      cr_(kPicturePixels) {}

YuvCode YuvConverter::Lookup(std::uint32_t rgb) {
  std::size_t slot = (rgb * 0x9E3779B1U) >> 20;  // 12 bits: kTableSize
  for (;; slot = (slot + 1) & (kTableSize - 1)) {
    Entry& entry = table_[slot];
    if (entry.rgb == rgb) return entry.code;
    if (entry.rgb == kEmpty) break;
  }
  // A show whose palette changes without end (not the built-in one, whose fades make about a
  // thousand colours) starts the table again rather than fill it.
  if (entries_ >= kTableSize / 2) {
    std::fill(table_.begin(), table_.end(), Entry{});
    entries_ = 0;
    slot = (rgb * 0x9E3779B1U) >> 20;
  }
  ++entries_;
  table_[slot] = {rgb, NearestYuvCode(rgb)};
  return table_[slot].code;
}

void YuvConverter::ConvertRow(const std::uint32_t* dots, int row) {
  std::uint8_t* luma = luma_.data() + 2 * static_cast<std::size_t>(row) * kVideoWidth;
  std::uint8_t* cb = cb_.data() + static_cast<std::size_t>(row) * kPictureWidth;
  std::uint8_t* cr = cr_.data() + static_cast<std::size_t>(row) * kPictureWidth;
  std::uint32_t last_rgb = kEmpty;
  YuvCode code;
  for (int x = 0; x < kPictureWidth; ++x) {
    const std::uint32_t rgb = dots[x];
    if (rgb != last_rgb) {
      code = Lookup(rgb);
      last_rgb = rgb;
    }
    luma[2 * x] = code.y;
    luma[2 * x + 1] = code.y;
    cb[x] = code.cb;
    cr[x] = code.cr;
  }
  std::copy(luma, luma + kVideoWidth, luma + kVideoWidth);
}

void YuvConverter::Convert(std::span<const std::uint32_t> raster, const YuvPlanes& out) {
  if (raster.size() < kPicturePixels) return;
  for (int row = 0; row < kPictureHeight; ++row) {
    const std::uint32_t* dots = raster.data() + static_cast<std::size_t>(row) * kPictureWidth;
    std::uint32_t* last = last_raster_.data() + static_cast<std::size_t>(row) * kPictureWidth;
    if (have_last_ && std::equal(dots, dots + kPictureWidth, last)) continue;
    ConvertRow(dots, row);
    std::copy(dots, dots + kPictureWidth, last);
  }
  have_last_ = true;
  const auto copy_plane = [](const std::vector<std::uint8_t>& plane, std::size_t width, int height,
                             std::uint8_t* to, int stride) {
    for (int y = 0; y < height; ++y)
      std::copy_n(plane.data() + static_cast<std::size_t>(y) * width, width,
                  to + static_cast<std::ptrdiff_t>(y) * stride);
  };
  copy_plane(luma_, kVideoWidth, kVideoHeight, out.y, out.y_stride);
  copy_plane(cb_, kPictureWidth, kPictureHeight, out.cb, out.chroma_stride);
  copy_plane(cr_, kPictureWidth, kPictureHeight, out.cr, out.chroma_stride);
}

}  // namespace ansicomic
