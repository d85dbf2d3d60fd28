// The story text effects between pictures: typed narration and dialogue, the blinking pause
// prompt and the boom flash. Their text goes straight to the console, never through the
// interpreter, one character and then a 30 ms wait. Each tells the story's listener, if any,
// what it shows and clears (show/story_events.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "console/short_string.h"

namespace ansicomic {

// The pause prompt: its word blinks at column 37 of row 1, on ten blanks from column 35 that are
// written before it shows and after it ends. Tools that watch the screen look for it there.
inline constexpr std::string_view kPauseWord = "pause";
inline constexpr std::uint8_t kPauseRow = 1;
inline constexpr std::uint8_t kPauseColumn = 37;
inline constexpr std::uint8_t kPauseBlanksColumn = 35;

// Types `line` in light grey from column 1 of the cursor's row; ends the line unless on row 24
// or 25.
void Narrate(const ShortString& line);

// Types a dialogue line: positions 1-8 (the speaker) white, 9 (the colon) light blue, the rest
// light grey; ends the line unless on row 24.
void Say(const ShortString& line);

// Say, for a row of the closing tally (a name, the colon, a count): the story tells it as one.
void SayTallyRow(const ShortString& line);

// Drops waiting keys, blinks "pause" on row 1 until a key is waiting (the key stays queued),
// then clears the prompt and rows 15-24 (columns 1-79) and puts the cursor at (1, 15).
void PausePrompt();

// Fades out, shows "BOOM" alone at row 15, columns 38-41, fades in and holds 2000 ms.
void Boom();

}  // namespace ansicomic
