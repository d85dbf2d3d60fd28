// ansicomic-window's command line: only --help and --version.
#pragma once

#include "apps/command_line.h"

namespace ansicomic {

inline CommandLineVerdict ReadWindowCommandLine(int argc, const char* const* argv) {
  const ProgramInfo program{"ansicomic-window",
                            "Plays the comic story in a window of its own, drawn with a PC font."};
  return ReadCommandLine(program, {}, argc, argv);
}

}  // namespace ansicomic
