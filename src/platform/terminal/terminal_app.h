// A program that shows the console full-screen in the terminal of its standard input and
// output: the checks before the terminal is touched, the modes and signals, the platform, and the
// way back to the shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/frame.h"
#include "platform/platform.h"
#include "platform/terminal/colour_support.h"

namespace ansicomic {

// What keeps the program from running here, as one line for standard error naming the fix;
// empty when it can run.
std::string_view TerminalProblem(bool input_is_terminal, bool output_is_terminal, const char* term);

// Runs the show on the terminal and returns its exit code: the show's own, 1 when the terminal
// is unfit or goes away, with one line on standard error saying which (none for a terminal gone
// away that standard error is on too). After a break request (exit code 255), "^C" is left on
// the normal screen, as a shell shows an interrupted command.
// `colours` is the --colours option's choice.
using TerminalShow = std::function<int(Platform& platform, const Frame& display)>;
int RunInTerminal(const TerminalShow& show, ColourChoice colours = ColourChoice::kAuto);

// The line for a terminal of fewer than 8 colours (terminfo's `colors`, -1 when it has none);
// empty for one of 8 or more.
std::string TooFewColoursProblem(const char* term, int colours);

}  // namespace ansicomic
