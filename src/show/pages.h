// The show's data types and its program-lifetime state: the eight pages, the story's text lines
// and the palette saved at start-up.
#pragma once

#include <array>
#include <string_view>

#include "console/short_string.h"
#include "platform/frame.h"

namespace ansicomic {

using ScreenPage = std::array<ShortString, 25>;    // line n belongs to screen row n
using StoryPicture = std::array<ShortString, 15>;  // rows 1 to 15, above the story text

// 79 blanks, not 80: a row of 80 written from column 1 would wrap to the next row. Both the
// story picture's blanking and the pause prompt's clearing write rows of these.
inline constexpr std::string_view kBlankRow79 =
    "                                                                               ";
static_assert(kBlankRow79.size() == 79);

inline constexpr std::size_t kStoryLineCount = 35;
using StoryLineTable = std::array<ShortString, kStoryLineCount>;

extern ScreenPage LogoPage;
extern ScreenPage TitleCard1;
extern ScreenPage TitleCard2;
extern ScreenPage TitleCard3;
extern ScreenPage TitleCard4;
extern StoryPicture OpeningPicture;
extern StoryPicture NotesPicture;
extern ScreenPage FinalPage;

// The narration, dialogue and tally lines in the order the show types them.
extern StoryLineTable StoryLines;

// The display palette as found at start-up; every fade-in of the show raises it.
extern DacPalette SavedPalette;

// Fills the pages and the text lines from the embedded content.
void FillPages();

// The page drawn by ShowPage (a ScreenPage) or by ShowStoryPicture, by its file name
// ("logo-page", "notes-picture", ...); nullptr for an unknown name.
const ScreenPage* FindScreenPage(std::string_view name);
const StoryPicture* FindStoryPicture(std::string_view name);

}  // namespace ansicomic
