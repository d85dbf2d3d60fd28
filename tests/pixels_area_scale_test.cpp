// Squares of a picture scaled to icon sizes by area: every new pixel the mean of the area it
// covers, fractions of pixels included, each colour channel on its own.
#include "pixels/area_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ansicomic::testing {
namespace {

std::uint32_t Grey(std::uint32_t level) { return level << 16 | level << 8 | level; }

// A picture `width` wide whose every row is `row`.
std::vector<std::uint32_t> RowsOf(const std::vector<std::uint32_t>& row, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), row.begin(), row.end());
  return pixels;
}

TEST(PixelsAreaScale, SameSizeCutsTheAreaOutExactly) {
  std::vector<std::uint32_t> picture(5 * 4);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<std::uint32_t>(i * 7919);
  const std::vector<std::uint32_t> cut = ScaleSquare(picture, 5, {2, 1, 3}, 3);
  const std::vector<std::uint32_t> expected = {picture[7],  picture[8],  picture[9],
                                               picture[12], picture[13], picture[14],
                                               picture[17], picture[18], picture[19]};
  EXPECT_EQ(cut, expected);
}

struct ScaleCase {
  const char* name;
  std::vector<std::uint32_t> row;  // every row of a square picture
  int size;
  std::vector<std::uint32_t> expected_row;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class PixelsAreaScaleCases : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PixelsAreaScaleCases, EachPixelIsTheMeanOfWhatItCovers) {
  const ScaleCase& c = GetParam();
  const int side = static_cast<int>(c.row.size());
  const std::vector<std::uint32_t> scaled =
      ScaleSquare(RowsOf(c.row, side), side, {0, 0, side}, c.size);
  EXPECT_EQ(scaled, RowsOf(c.expected_row, c.size));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelsAreaScaleCases,
    ::testing::Values(
        // A thin white stroke in black halves to grey instead of vanishing.
        ScaleCase{"HalvingKeepsAThinStrokeAsGrey", {0, Grey(255), 0, 0}, 2, {Grey(128), 0}},
        // 3 to 2: each new pixel covers one and a half old ones.
        ScaleCase{
            "FractionsOfAPixelCount", {Grey(0), Grey(90), Grey(180)}, 2, {Grey(30), Grey(150)}},
        ScaleCase{"ChannelsStayApart", {0xFF0000, 0x0000FF}, 1, {0x800080}},
        ScaleCase{"GrowingRepeatsPixels",
                  {Grey(10), Grey(200)},
                  4,
                  {Grey(10), Grey(10), Grey(200), Grey(200)}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PixelsAreaScale, AnAreaNotInsideThePictureGivesNothing) {
  const std::vector<std::uint32_t> picture(6 * 4, Grey(1));
  EXPECT_TRUE(ScaleSquare(picture, 6, {3, 0, 4}, 2).empty());   // past the right edge
  EXPECT_TRUE(ScaleSquare(picture, 6, {0, 1, 4}, 2).empty());   // past the bottom
  EXPECT_TRUE(ScaleSquare(picture, 6, {-1, 0, 2}, 2).empty());  // before the left edge
  EXPECT_TRUE(ScaleSquare(picture, 6, {0, 0, 0}, 2).empty());
  EXPECT_TRUE(ScaleSquare(picture, 6, {0, 0, 4}, 0).empty());
  EXPECT_EQ(ScaleSquare(picture, 6, {2, 0, 4}, 2).size(), 4u);  // just inside
}

}  // namespace
}  // namespace ansicomic::testing
