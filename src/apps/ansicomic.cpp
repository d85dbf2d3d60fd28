// ansicomic: plays the comic full-screen in the terminal. The show itself takes no arguments;
// the options only choose how the terminal shows it.
#include <vector>

#include "apps/command_line.h"
#include "platform/terminal/terminal_app.h"
#include "show/script.h"

int main(int argc, char** argv) {
  using namespace ansicomic;
  const ProgramInfo program{"ansicomic", "Plays the comic story full-screen in this terminal."};
  // The terminal display's options, each with what it sets, go in this table.
  const std::vector<CommandLineOption> options;
  if (const auto exit_code = Answer(ReadCommandLine(program, options, argc, argv)))
    return *exit_code;
  return RunInTerminal(PlayShow);
}
