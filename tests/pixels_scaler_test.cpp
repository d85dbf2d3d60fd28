// The window's sharp scaling: whole factors copy dots exactly, other sizes blend only neighbouring
// dots, and redrawing just the rows that show a changed band gives the same window as redrawing
// all of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pixels/picture_scaler.h"
#include "pixels/rasteriser.h"

namespace ansicomic {
namespace {

std::vector<std::uint32_t> RandomPicture(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> picture(kPicturePixels);
  for (std::uint32_t& pixel : picture) pixel = random() & 0xFFFFFF;
  return picture;
}

std::vector<std::uint32_t> ScaleAll(PictureScaler& scaler, const std::vector<std::uint32_t>& in) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(scaler.width()) *
                                 static_cast<std::size_t>(scaler.height()));
  scaler.Scale(in, 0, scaler.height(), out.data(), static_cast<std::size_t>(scaler.width()));
  return out;
}

TEST(PictureScaler, WholeFactorsCopyEachDotExactly) {
  const std::vector<std::uint32_t> picture = RandomPicture(1);
  for (const auto& [fx, fy] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 2}}) {
    PictureScaler scaler;
    scaler.SetSizes(kPictureWidth, kPictureHeight, kPictureWidth * fx, kPictureHeight * fy);
    const std::vector<std::uint32_t> out = ScaleAll(scaler, picture);
    std::size_t wrong = 0;
    for (int y = 0; y < scaler.height(); ++y)
      for (int x = 0; x < scaler.width(); ++x)
        wrong += out[static_cast<std::size_t>(y * scaler.width() + x)] !=
                 picture[static_cast<std::size_t>((y / fy) * kPictureWidth + x / fx)];
    EXPECT_EQ(wrong, 0u) << fx << "x" << fy;
  }
}

// 400 rows shown in 540 (the 4:3 window of 720 columns): each window row is a picture row, or
// lies between two neighbouring ones; most are whole picture rows, so text stays sharp.
TEST(PictureScaler, OtherSizesBlendOnlyNeighbouringDots) {
  const std::vector<std::uint32_t> picture = RandomPicture(2);
  PictureScaler scaler;
  scaler.SetSizes(kPictureWidth, kPictureHeight, 720, 540);
  const std::vector<std::uint32_t> out = ScaleAll(scaler, picture);
  int whole_rows = 0;
  int previous_source_row = 0;
  for (int y = 0; y < 540; ++y) {
    const auto row = [&](const std::vector<std::uint32_t>& image, int width, int r) {
      return std::vector<std::uint32_t>(image.begin() + r * width, image.begin() + (r + 1) * width);
    };
    const std::vector<std::uint32_t> shown = row(out, 720, y);
    bool found = false;
    for (int r = previous_source_row;
         r < std::min(previous_source_row + 3, kPictureHeight) && !found; ++r) {
      if (shown == row(picture, kPictureWidth, r)) {
        found = true;
        ++whole_rows;
        previous_source_row = r;
        break;
      }
      if (r + 1 >= kPictureHeight) break;
      // A blend of rows r and r+1 with one weight for the whole row.
      for (std::uint32_t w = 1; w < 256 && !found; ++w) {
        bool all = true;
        for (int x = 0; x < 720 && all; ++x)
          all = shown[static_cast<std::size_t>(x)] ==
                BlendPixels(picture[static_cast<std::size_t>(r * kPictureWidth + x)],
                            picture[static_cast<std::size_t>((r + 1) * kPictureWidth + x)], w);
        if (all) {
          found = true;
          previous_source_row = r;
        }
      }
    }
    ASSERT_TRUE(found) << "window row " << y << " is no picture row and no blend of two in order";
  }
  EXPECT_GE(whole_rows, 270);
}

TEST(PictureScaler, RedrawingTheRowsThatShowAChangedBandEqualsRedrawingAll) {
  for (const auto& [width, height] :
       {std::pair{720, 540}, std::pair{1024, 768}, std::pair{320, 240}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    PictureScaler scaler;
    scaler.SetSizes(kPictureWidth, kPictureHeight, width, height);
    std::vector<std::uint32_t> picture = RandomPicture(3);
    std::vector<std::uint32_t> window = ScaleAll(scaler, picture);
    // Row 1 of text (the pause prompt's), then a band in the middle.
    for (const auto& [first, last] : {std::pair{0, 16}, std::pair{200, 233}}) {
      for (int y = first; y < last; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
          picture[static_cast<std::size_t>(y * kPictureWidth + x)] ^= 0x5A5A5A;
      const auto [top, bottom] = scaler.RowsShowing(first, last);
      ASSERT_LT(top, bottom);
      scaler.Scale(picture, top, bottom, window.data(), static_cast<std::size_t>(width));
      EXPECT_EQ(window, ScaleAll(scaler, picture)) << "rows " << first << "-" << last;
    }
  }
}

}  // namespace
}  // namespace ansicomic
