// The show's pages, its story's text lines and its program-lifetime state. The page objects
// (LogoPage ... FinalPage, StoryLines) and their table are generated from
// show/content/manifest.txt into show/content/page_table.h.
#pragma once

#include <string_view>

#include "platform/frame.h"
#include "show/content/page_table.h"
#include "show/page_types.h"

namespace ansicomic {

// The display palette as found at start-up; every fade-in of the show raises it.
extern DacPalette SavedPalette;

// Fills the pages and the text lines from the embedded content.
void FillPages();

// The page drawn by ShowPage (a ScreenPage) or by ShowStoryPicture, by its file name
// ("logo-page", "notes-picture", ...); nullptr for an unknown name.
const ScreenPage* FindScreenPage(std::string_view name);
const StoryPicture* FindStoryPicture(std::string_view name);

}  // namespace ansicomic
