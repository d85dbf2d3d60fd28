#include "platform/terminal/terminal_app.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/terminal/colour_support.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_io.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_platform.h"
#include "video/dac.h"

namespace ansicomic {

namespace {

int Fail(std::string_view problem) {
  std::fprintf(stderr, "ansicomic: %.*s\n", static_cast<int>(problem.size()), problem.data());
  return 1;
}

}  // namespace

std::string_view TerminalProblem(bool input_is_terminal, bool output_is_terminal,
                                 const char* term) {
  if (!input_is_terminal) {
    return "standard input is not a terminal; run ansicomic in a terminal window, without "
           "redirecting its input";
  }
  if (!output_is_terminal) {
    return "standard output is not a terminal; run ansicomic in a terminal window, without "
           "redirecting its output";
  }
  if (term == nullptr || *term == '\0') {
    return "TERM is not set; set it to the terminal's type (for example "
           "TERM=xterm-256color) and run ansicomic again";
  }
  if (std::string_view(term) == "dumb") {
    return "this terminal (TERM=dumb) cannot place text on the screen; run ansicomic in a "
           "terminal emulator such as xterm";
  }
  return {};
}

int RunInTerminal(const TerminalShow& show) {
  const char* term = std::getenv("TERM");
  const std::string_view problem =
      TerminalProblem(isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1, term);
  if (!problem.empty()) return Fail(problem);

  const ColourMode colour_mode = DetectColourMode(std::getenv("COLORTERM"), term, STDOUT_FILENO);
  if (!SaveTerminalModes(STDIN_FILENO, STDOUT_FILENO) || !InstallSignalHandlers() ||
      !EnterTerminalModes()) {
    return Fail("cannot switch the terminal to full-screen mode");
  }

  int code = 1;
  try {
    TerminalPlatform platform(STDIN_FILENO, STDOUT_FILENO, colour_mode);
    code = platform.WaitForRoom() ? show(platform, BlankDisplay()) : kBreakExitCode;
  } catch (const TerminalLost&) {
    LeaveTerminalModes();  // as far as a vanished terminal takes it
    return 1;
  } catch (...) {
    LeaveTerminalModes();
    throw;
  }
  LeaveTerminalModes();
  if (code == kBreakExitCode) {
    try {
      WriteAll(STDOUT_FILENO, "^C\r\n");
    } catch (const TerminalLost&) {
    }
  }
  return code;
}

}  // namespace ansicomic
