// The icon drawn from the logo page's first letter: whole, bright, on a transparent square, and a
// letter V at every size the desktop asks for.
#include "apps/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness/page_drawing.h"
#include "show/pages.h"

namespace ansicomic::testing {
namespace {

constexpr int kDesktopSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

std::uint32_t Alpha(std::uint32_t pixel) { return pixel >> 24; }
std::uint32_t Colour(std::uint32_t pixel) { return pixel & 0xFFFFFF; }

// The logo page as the show leaves it.
Frame LogoPage() {
  const ScreenPage* const page[] = {FindScreenPage(kIconPage)};
  EXPECT_NE(page[0], nullptr);
  if (page[0] == nullptr) return {};
  const std::vector<Frame> frames = DrawScreenPages(page);
  EXPECT_EQ(frames.size(), 1u);
  return frames.empty() ? Frame{} : frames.front();
}

bool Blank(Cell cell) { return cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF; }

TEST(Icon, TheLetterStandsAloneOnThePage) {
  // The columns on either side of the letter's rectangle are blank, so that the letter is whole
  // in it and nothing of the next letter is.
  const Frame page = LogoPage();
  for (int row = kIconLetter.top; row <= kIconLetter.bottom; ++row)
    for (int column : {kIconLetter.left - 1, kIconLetter.right + 1})
      EXPECT_TRUE(Blank(page.At(column, row))) << "column " << column << ", row " << row;
  // ...and the rectangle is tight: its first and last rows and columns hold part of the letter.
  const auto any_in = [&](int from_column, int to_column, int from_row, int to_row) {
    for (int row = from_row; row <= to_row; ++row)
      for (int column = from_column; column <= to_column; ++column)
        if (!Blank(page.At(column, row))) return true;
    return false;
  };
  const CellArea a = kIconLetter;
  EXPECT_TRUE(any_in(a.left, a.right, a.top, a.top));
  EXPECT_TRUE(any_in(a.left, a.right, a.bottom, a.bottom));
  EXPECT_TRUE(any_in(a.left, a.left, a.top, a.bottom));
  EXPECT_TRUE(any_in(a.right, a.right, a.top, a.bottom));
}

TEST(Icon, EverySizeIsTransparentRoundTheLetterAndBrightInIt) {
  for (int size : kDesktopSizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<std::uint32_t> icon = DrawIcon(size);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
    const auto at = [&](int x, int y) { return icon[static_cast<std::size_t>(y * size + x)]; };
    for (int i = 0; i < size; ++i) {
      EXPECT_EQ(Alpha(at(i, 0)), 0u) << "top edge, x " << i;
      EXPECT_EQ(Alpha(at(i, size - 1)), 0u) << "bottom edge, x " << i;
      EXPECT_EQ(Alpha(at(0, i)), 0u) << "left edge, y " << i;
      EXPECT_EQ(Alpha(at(size - 1, i)), 0u) << "right edge, y " << i;
    }
    // The art's light grey at full intensity: white, where the letter is opaque.
    int opaque_white = 0;
    for (std::uint32_t pixel : icon) opaque_white += pixel == 0xFFFFFFFF;
    EXPECT_GE(opaque_white, size * size / 20);
  }
}

bool Bright(std::uint32_t pixel) { return Alpha(pixel) >= 192 && Colour(pixel) >= 0xC0C0C0; }

// Whether any pixel of row `y` from `from_x` up to `to_x` (not included) is bright.
bool AnyBright(const std::vector<std::uint32_t>& icon, int size, int y, int from_x, int to_x) {
  for (int x = from_x; x < to_x; ++x)
    if (Bright(icon[static_cast<std::size_t>(y * size + x)])) return true;
  return false;
}

TEST(Icon, EverySizeShowsAV) {
  // Across the upper part two legs with a gap between them; across the lower part only the
  // middle. At 16 pixels as at 256.
  for (int size : kDesktopSizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<std::uint32_t> icon = DrawIcon(size);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
    const int upper = size * 3 / 10, lower = size * 7 / 10, middle = size / 2;
    EXPECT_TRUE(AnyBright(icon, size, upper, 0, size / 3)) << "left leg";
    EXPECT_TRUE(AnyBright(icon, size, upper, size - size / 3, size)) << "right leg";
    EXPECT_FALSE(AnyBright(icon, size, upper, middle - 1, middle + 1)) << "gap between the legs";
    EXPECT_TRUE(AnyBright(icon, size, lower, middle - size / 8, middle + size / 8)) << "point";
    EXPECT_FALSE(AnyBright(icon, size, lower, 0, size / 4)) << "left of the point";
    EXPECT_FALSE(AnyBright(icon, size, lower, size - size / 4, size)) << "right of the point";
  }
}

TEST(Icon, TooSmallASizeIsNoIcon) {
  EXPECT_TRUE(DrawIcon(0).empty());
  EXPECT_TRUE(DrawIcon(kSmallestIconSize - 1).empty());
  EXPECT_EQ(DrawIcon(kSmallestIconSize).size(),
            static_cast<std::size_t>(kSmallestIconSize * kSmallestIconSize));
}

}  // namespace
}  // namespace ansicomic::testing
