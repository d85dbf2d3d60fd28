// ansicomic's command line: --colours, besides --help and --version.
#pragma once

#include "apps/command_line.h"
#include "platform/terminal/colour_support.h"

namespace ansicomic {

// The verdict on ansicomic's command line, the colour choice in `colours` when it runs.
CommandLineVerdict ReadPlayerCommandLine(int argc, const char* const* argv, ColourChoice& colours);

}  // namespace ansicomic
