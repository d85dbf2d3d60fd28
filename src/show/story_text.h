// The story text effects between pictures: typed narration and dialogue, the blinking pause
// prompt and the boom flash. Their text goes straight to the console, never through the
// interpreter, one character and then a 30 ms wait.
#pragma once

#include "console/short_string.h"

namespace ansicomic {

// Types `line` in light grey from column 1 of the cursor's row; ends the line unless on row 24
// or 25.
void Narrate(const ShortString& line);

// Types a dialogue line: positions 1-8 (the speaker) white, 9 (the colon) light blue, the rest
// light grey; ends the line unless on row 24.
void Say(const ShortString& line);

// Drops waiting keys, blinks "pause" on row 1 until a key is waiting (the key stays queued),
// then clears the prompt and rows 15-24 (columns 1-79) and puts the cursor at (1, 15).
void PausePrompt();

// Fades out, shows "BOOM" alone at row 15, columns 38-41, fades in and holds 2000 ms.
void Boom();

}  // namespace ansicomic
