// ansicomic: plays the comic full-screen in the terminal. The show itself takes no arguments;
// the options only choose how the terminal shows it.
#include "apps/player_arguments.h"
#include "platform/terminal/terminal_app.h"
#include "show/script.h"

int main(int argc, char** argv) {
  using namespace ansicomic;
  ColourChoice colours = ColourChoice::kAuto;
  if (const auto exit_code = Answer(ReadPlayerCommandLine(argc, argv, colours))) return *exit_code;
  return RunInTerminal(PlayShow, colours);
}
