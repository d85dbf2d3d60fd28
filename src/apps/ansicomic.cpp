// ansicomic: plays the comic full-screen in the terminal. The show itself takes no arguments;
// the options only choose how the terminal shows it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/command_line.h"
#include "platform/terminal/terminal_app.h"
#include "show/script.h"

int main(int argc, char** argv) {
  using namespace ansicomic;
  const ProgramInfo program{"ansicomic", "Plays the comic story full-screen in this terminal."};
  // The terminal display's options, each with what it sets, go in this table.
  ColourChoice colours = ColourChoice::kAuto;
  const std::vector<CommandLineOption> options = {
      {"--colours", "auto|palette|24bit|256", "how to ask the terminal for colours (default auto)",
       [&colours](std::string_view value) {
         const std::optional<ColourChoice> parsed = ParseColourChoice(value);
         if (!parsed) return TakesOnly("auto, palette, 24bit or 256", value);
         colours = *parsed;
         return std::string();
       }},
  };
  if (const auto exit_code = Answer(ReadCommandLine(program, options, argc, argv)))
    return *exit_code;
  return RunInTerminal(PlayShow, colours);
}
