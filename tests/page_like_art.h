// Pages of made-up ANSI art for the tests and benchmarks of the display back ends: what the
// show's pages hold, in kind. Colour sequences as art editors write them, runs of shades and
// blocks, line drawing, a few words, now and then a blinking run; backgrounds hold over wide
// areas, foregrounds change often. The same seed gives the same page.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "show/pages.h"

namespace ansicomic::testing {

class PageLikeArt {
 public:
  explicit PageLikeArt(std::uint32_t seed) : random_(seed) {}

  // 25 lines for ShowPage: rows 1-24 of 80 columns each (80 bytes or more, so no line end
  // follows and the console's wrap takes the next line to the next row), row 25 of 79, since a
  // character in the last cell would scroll the screen.
  ScreenPage Page() {
    ScreenPage page;
    for (std::size_t row = 0; row < page.size(); ++row)
      page[row] = ShortString(Row(row + 1 < page.size() ? 80 : 79));
    return page;
  }

 private:
  static constexpr std::size_t kRowBudget = ShortString::kCapacity;

  std::string Row(int columns) {
    std::string row;
    int column = 0;
    while (column < columns) {
      const int length = std::min(columns - column, 1 + Below(10));
      // Room for the rest of the row's characters stays whatever the sequences take.
      if (row.size() + 16 + static_cast<std::size_t>(columns - column) <= kRowBudget)
        ChangeColours(row);
      AppendRun(row, length);
      column += length;
    }
    return row;
  }

  void ChangeColours(std::string& row) {
    const bool new_background = Below(100) < 8;
    const bool new_foreground = Below(100) < 55;
    const bool blink = Below(100) < 3;
    if (!new_background && !new_foreground && blink == blink_) return;
    if (new_background) background_ = Below(8);
    if (new_foreground) foreground_ = Below(16);
    blink_ = blink;
    row += "\x1b[0;";
    if (foreground_ >= 8) row += "1;";
    if (blink_) row += "5;";
    row += std::to_string(30 + foreground_ % 8) + ";" + std::to_string(40 + background_) + "m";
  }

  void AppendRun(std::string& row, int length) {
    static constexpr std::array<char, 3> kShades = {'\xB0', '\xB1', '\xB2'};
    static constexpr std::array<char, 5> kBlocks = {'\xDB', '\xDC', '\xDF', '\xDD', '\xDE'};
    static constexpr std::array<char, 8> kLines = {'\xC4', '\xCD', '\xB3', '\xBA',
                                                   '\xDA', '\xBF', '\xC0', '\xD9'};
    const int kind = Below(100);
    const char repeated = kind < 35   ? ' '
                          : kind < 60 ? kShades[static_cast<std::size_t>(Below(3))]
                          : kind < 75 ? kBlocks[static_cast<std::size_t>(Below(5))]
                          : kind < 85 ? kLines[static_cast<std::size_t>(Below(8))]
                                      : '\0';
    for (int n = 0; n < length; ++n)
      row += repeated != '\0' ? repeated : static_cast<char>('a' + Below(26));
  }

  int Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }

  std::mt19937 random_;
  int foreground_ = 7;
  int background_ = 0;
  bool blink_ = false;
};

}  // namespace ansicomic::testing
