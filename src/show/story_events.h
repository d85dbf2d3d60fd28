// The show's side of its story's events (platform/story.h). The operations that type, draw and
// clear say so here, as they do it; this keeps what is on the screen, row by row, to tell the
// listener when each thing has come in full and when it leaves. With no listener every call
// returns at once, and the show runs exactly as without this. Nothing here allocates: each event
// on the screen has fixed storage of its own, and a screen holds a few dozen at most.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "console/short_string.h"
#include "platform/story.h"

namespace ansicomic {

// Starts a story told to `listener` (none: nothing is told), forgetting any earlier one; its
// first event has number 0.
void StartStory(StoryListener* listener);
// The program's end: everything still on the screen leaves it now, then the end is told, and the
// listener is let go. A line or a page that was never on the screen in full is not told.
void EndStory();

// Narrate and Say: a line is about to be typed from column 1 of the cursor's row; then each of
// its characters has been written, by its index in the line; then the line is typed, before any
// line end.
void StoryLineBegins(StoryEventKind kind, const ShortString& line);
void StoryCharacterWritten(std::size_t index);
void StoryLineEnds();

// A line end of the story text is about to be written: on the window's last row, it scrolls.
void StoryLineFeed();

// Rows `first_row` to `last_row` of the window have been blanked.
void StoryRowsCleared(int first_row, int last_row);
// The whole window has been cleared.
void StoryScreenCleared();

// A page has been drawn behind a black palette and is about to fade in, told as `kind` (a title
// page with its caption, or the final picture); then it has faded in.
void StoryPageDrawn(StoryEventKind kind, std::span<const ShortString> lines);
// The same for `word` written alone on `row` (the boom).
void StoryWordDrawn(StoryEventKind kind, std::string_view word, int row);
void StoryFadedIn();

// The pause prompt's word shows (the first time of one prompt counts); the prompt is gone.
void StoryPauseShows();
void StoryPauseGone();

// The caption of a page: the characters that its lines write in bold (SGR 1, up to SGR 0), in
// UTF-8, each run of them with the blanks around it trimmed and runs joined by one space; cursor
// moves inside a run count as one blank. Written into `out` as far as it goes; returns how many
// bytes.
std::size_t PageCaption(std::span<const ShortString> lines, std::span<char> out);

}  // namespace ansicomic
