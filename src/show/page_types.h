// The types of the show's pages: a screen page and a story picture, one ShortString a row.
#pragma once

#include <array>
#include <string_view>

#include "console/short_string.h"

namespace ansicomic {

using ScreenPage = std::array<ShortString, 25>;    // line n belongs to screen row n
using StoryPicture = std::array<ShortString, 15>;  // rows 1 to 15, above the story text

// 79 blanks, not 80: a row of 80 written from column 1 would wrap to the next row. Both the
// story picture's blanking and the pause prompt's clearing write rows of these.
inline constexpr std::string_view kBlankRow79 =
    "                                                                               ";
static_assert(kBlankRow79.size() == 79);

}  // namespace ansicomic
