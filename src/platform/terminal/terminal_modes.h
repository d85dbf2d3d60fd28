// The terminal's modes while the show runs: raw input (no echo, no line editing, no signal keys,
// so Ctrl-C and Ctrl-Z arrive as bytes), the alternate screen, a hidden cursor and no automatic
// wrap at the right margin.
//
// Every way out must give the terminal back as it was, including a signal that kills the
// program. So the saved settings and the bytes that undo ours live in static storage, prepared
// before the first change, and LeaveTerminalModes uses only async-signal-safe calls: a signal
// handler may call it.
#pragma once

#include <string_view>

namespace ansicomic {

// Saves the settings of `input_fd` (a terminal) and prepares the bytes that undo ours, written to
// `output_fd`: with `palette_reset` (palette mode's way back to the terminal's own palette), and
// a clear screen where the terminal has no alternate screen. Returns false when the settings
// cannot be read.
bool SaveTerminalModes(int input_fd, int output_fd, std::string_view palette_reset,
                       bool clear_on_exit);

// Prepares the bytes that undo ours again, once the terminal has said what it is: its palette
// as it gave it, and whether to clear. Safe while signal handlers may leave the modes.
void PrepareLeaving(std::string_view palette_reset, bool clear_on_exit);

// Raw input alone, for the questions asked of the terminal before the show's screen: the
// answers must not be echoed. Returns false when the terminal refuses it.
bool EnterRawInput();

// Switches to the show's modes; again after a stop, when the shell had the terminal. Returns
// false when the terminal refuses them.
bool EnterTerminalModes();

// Restores the saved settings, the palette and the normal screen, visible cursor and wrap (also
// before a stop: the palette is set again with the next full picture), then writes `then` on the
// normal screen; after EnterRawInput alone, only the settings and `then`; does nothing when
// neither is in force. A terminal that takes nothing is given at most a second for it, then the
// settings are restored anyway. What the show wrote before and the terminal has not read yet is
// dropped where that makes room. Async-signal-safe.
void LeaveTerminalModes(std::string_view then = {});

}  // namespace ansicomic
