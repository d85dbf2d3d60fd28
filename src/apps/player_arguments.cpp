// ansicomic's table of options: how the terminal display draws, nothing about the show.
#include "apps/player_arguments.h"

namespace ansicomic {

CommandLineVerdict ReadPlayerCommandLine(int argc, const char* const* argv, ColourChoice& colours) {
  const ProgramInfo program{"ansicomic", "Plays the comic story full-screen in this terminal."};
  const CommandLineOption options[] = {
      {"--colours", OneOf(kColourChoiceWords, colours),
       "how to ask the terminal for colours (default auto)"},
  };
  return ReadCommandLine(program, options, argc, argv);
}

}  // namespace ansicomic
