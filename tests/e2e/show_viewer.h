// A person watching the show in a pseudo-terminal, for the tests and the timing benchmark.
#pragma once

#include <chrono>

#include "tests/e2e/pty_session.h"

namespace ansicomic::testing {

// Whether the pause prompt's word shows where the show writes it (row 1 from column 37), in a
// window 80 columns wide.
bool PauseShowing(const PtySession& session);

// Presses space whenever a pause prompt appears ("pause" in row 1) and whenever the screen has
// gone black. One black moment is the fade before the final picture, which waits for a key; a
// key pressed at any other black moment waits in the buffer until the next pause prompt drops
// it. Returns the number of pause prompts seen, once the program has ended or `timeout` passed.
int WatchShow(PtySession& session, std::chrono::seconds timeout);

}  // namespace ansicomic::testing
