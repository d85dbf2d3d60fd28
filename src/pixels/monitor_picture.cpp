/*
 * Turns the raster into the larger picture two scan lines at a time: both are widened into the
 * outer lines of a group of three, and the middle line is then averaged from those widened copies.
 */
#include "pixels/monitor_picture.h"

#include <algorithm>

namespace ansicomic {

namespace {

// One raster line across: every cell's ninth dot twice.
void WidenLine(const std::uint32_t* line, std::uint32_t* out) {
  for (int column = 0; column < kScreenColumns; ++column) {
    out = std::copy(line, line + kCellWidth, out);
    *out++ = line[kCellWidth - 1];
    line += kCellWidth;
  }
}

}  // namespace

void ScaleToMonitor(std::span<const std::uint32_t> raster, std::span<std::uint32_t> out) {
  if (raster.size() < kPicturePixels || out.size() < kMonitorPixels) return;
  for (int pair = 0; pair < kPictureHeight / 2; ++pair) {
    const std::uint32_t* upper = raster.data() + 2 * static_cast<std::size_t>(pair) * kPictureWidth;
    std::uint32_t* first = out.data() + 3 * static_cast<std::size_t>(pair) * kMonitorWidth;
    std::uint32_t* middle = first + kMonitorWidth;
    std::uint32_t* last = middle + kMonitorWidth;
    WidenLine(upper, first);
    WidenLine(upper + kPictureWidth, last);
    // Must follow both WidenLine calls, since it reads what they wrote.
    for (int x = 0; x < kMonitorWidth; ++x) middle[x] = MeanColour(first[x], last[x]);
  }
}

}  // namespace ansicomic
