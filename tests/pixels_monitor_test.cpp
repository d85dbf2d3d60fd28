// The 4:3 picture of the raster: every text row and column drawn alike, every scan line and
// every dot of a glyph as thick as any other, and no colour but the raster's and the means of
// vertical pairs of them (so a GIF still holds it exactly).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "pixels/monitor_picture.h"
#include "pixels/rasteriser.h"

namespace ansicomic {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

// A raster whose every cell holds the dots that `dot(x, y)` gives for its cell position.
template <typename Dot>
std::vector<std::uint32_t> EveryCell(Dot dot) {
  std::vector<std::uint32_t> raster(kPicturePixels);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      raster[static_cast<std::size_t>(y * kPictureWidth + x)] =
          dot(x % kCellWidth, y % kCellHeight);
  return raster;
}

std::vector<std::uint32_t> Monitor(const std::vector<std::uint32_t>& raster) {
  std::vector<std::uint32_t> out(kMonitorPixels);
  ScaleToMonitor(raster, out);
  return out;
}

std::uint32_t At(const std::vector<std::uint32_t>& picture, int x, int y) {
  return picture[static_cast<std::size_t>(y * kMonitorWidth + x)];
}

TEST(MonitorPicture, Is4To3WithEveryCellTheSame10x24Block) {
  EXPECT_EQ(kMonitorWidth * 3, kMonitorHeight * 4);
  std::mt19937 random(7);
  std::vector<std::uint32_t> cell(kCellWidth * kCellHeight);
  for (std::uint32_t& dot : cell) dot = random() & 0xFFFFFF;
  const std::vector<std::uint32_t> out = Monitor(
      EveryCell([&](int x, int y) { return cell[static_cast<std::size_t>(y * kCellWidth + x)]; }));
  // Every block equals the top left one: rows of 24 lines and columns of 10 pixels throughout,
  // where a 720x540 picture would have rows of 21 and of 22 lines.
  std::size_t unlike = 0;
  for (int y = 0; y < kMonitorHeight; ++y)
    for (int x = 0; x < kMonitorWidth; ++x)
      unlike += At(out, x, y) != At(out, x % kMonitorCellWidth, y % kMonitorCellHeight);
  EXPECT_EQ(unlike, 0u);
}

// One lit scan line of every cell: one and a half lines of ink wherever it is (a line at full
// brightness and one at the mean with black), never one line here and two there.
TEST(MonitorPicture, EveryScanLineShowsAsOneAndAHalfLines) {
  for (int scan = 0; scan < kCellHeight; ++scan) {
    SCOPED_TRACE("scan line " + std::to_string(scan));
    const std::vector<std::uint32_t> out =
        Monitor(EveryCell([&](int, int y) { return y == scan ? kWhite : 0; }));
    int full = 0, half = 0, other = 0;
    for (int y = 0; y < kMonitorCellHeight; ++y) {
      const std::uint32_t line = At(out, 0, y);
      if (line == kWhite)
        ++full;
      else if (line == MeanColour(kWhite, 0))
        ++half;
      else
        other += line != 0;
    }
    EXPECT_EQ(full, 1);
    EXPECT_EQ(half, 1);
    EXPECT_EQ(other, 0);
  }
}

// Across, a glyph's eight dots stay one pixel each; the ninth, the gap, becomes two.
TEST(MonitorPicture, EveryDotOfAGlyphShowsAsOneColumnAndTheGapAsTwo) {
  for (int dot = 0; dot < kCellWidth; ++dot) {
    SCOPED_TRACE("dot " + std::to_string(dot));
    const std::vector<std::uint32_t> out =
        Monitor(EveryCell([&](int x, int) { return x == dot ? kWhite : 0; }));
    std::vector<int> lit;
    for (int x = 0; x < kMonitorCellWidth; ++x)
      if (At(out, x, 0) == kWhite) lit.push_back(x);
    const std::vector<int> expected =
        dot < kCellWidth - 1 ? std::vector<int>{dot} : std::vector<int>{dot, dot + 1};
    EXPECT_EQ(lit, expected);
  }
}

TEST(MonitorPicture, HoldsOnlyTheRastersColoursAndTheMeansOfVerticalNeighbours) {
  std::mt19937 random(11);
  std::vector<std::uint32_t> colours(16);
  for (std::uint32_t& colour : colours) colour = random() & 0xFFFFFF;
  std::vector<std::uint32_t> raster(kPicturePixels);
  for (std::uint32_t& dot : raster) dot = colours[random() % colours.size()];
  std::set<std::uint32_t> allowed(colours.begin(), colours.end());
  for (std::uint32_t a : colours)
    for (std::uint32_t b : colours) allowed.insert(MeanColour(a, b));
  EXPECT_LE(allowed.size(), 16u + 16u * 15u / 2u);  // 136: a GIF's table of 256 holds them
  const std::vector<std::uint32_t> out = Monitor(raster);
  std::set<std::uint32_t> seen(out.begin(), out.end());
  for (std::uint32_t colour : seen) EXPECT_TRUE(allowed.contains(colour)) << std::hex << colour;
  for (std::uint32_t colour : colours) EXPECT_TRUE(seen.contains(colour)) << std::hex << colour;
}

TEST(MonitorPicture, TheMeanRoundsHalvesUpInEachChannel) {
  EXPECT_EQ(MeanColour(0xFF0080, 0x000081), 0x800081u);
  EXPECT_EQ(MeanColour(0x123456, 0x123456), 0x123456u);
  EXPECT_EQ(MeanColour(0xFFFFFF, 0), 0x808080u);
}

}  // namespace
}  // namespace ansicomic
