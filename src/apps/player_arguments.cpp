#include "apps/player_arguments.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ansicomic {

CommandLineVerdict ReadPlayerCommandLine(int argc, const char* const* argv, ColourChoice& colours) {
  const ProgramInfo program{"ansicomic", "Plays the comic story full-screen in this terminal."};
  // The terminal display's options, each with what it sets, go in this table.
  const std::vector<CommandLineOption> options = {
      {"--colours", "auto|palette|24bit|256", "how to ask the terminal for colours (default auto)",
       [&colours](std::string_view value) {
         const std::optional<ColourChoice> parsed = ParseColourChoice(value);
         if (!parsed) return TakesOnly("auto, palette, 24bit or 256", value);
         colours = *parsed;
         return std::string();
       }},
  };
  return ReadCommandLine(program, options, argc, argv);
}

}  // namespace ansicomic
