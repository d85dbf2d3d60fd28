// Page presentation: prepared art put on the screen behind a fade. Every byte of the art goes to
// the interpreter; the line ends between lines go to the console directly.
#pragma once

#include <optional>

#include "platform/story.h"
#include "show/pages.h"

namespace ansicomic {

// Fades out, clears, draws the 25 lines from row 1 and fades SavedPalette in. `told_as` tells the
// story's listener what the page is: a title page (with its caption) or the final picture.
void ShowPage(const ScreenPage& page, std::optional<StoryEventKind> told_as = std::nullopt);

// Blanks columns 1-79 of rows 1-15 at once, fades out, clears the whole screen, draws the
// 15 lines and fades SavedPalette in; the cursor ends where the last line left it.
void ShowStoryPicture(const StoryPicture& picture);

}  // namespace ansicomic
