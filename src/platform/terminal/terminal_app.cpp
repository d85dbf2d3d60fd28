#include "platform/terminal/terminal_app.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/safe_text.h"
#include "platform/terminal/colour_support.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_io.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_platform.h"
#include "video/dac.h"

namespace ansicomic {

namespace {

int Fail(std::string_view problem) {
  std::fprintf(stderr, "ansicomic: %s\n", SafeToShow(problem).c_str());
  return 1;
}

// The one line about a terminal gone away, on standard error where that is somewhere else: a
// file, a pipe, another terminal. On the terminal that went away it would go nowhere.
int SayTerminalLost(const TerminalLost& lost) {
  if (SameTerminal(STDERR_FILENO, STDIN_FILENO) || SameTerminal(STDERR_FILENO, STDOUT_FILENO))
    return 1;
  const std::string why = lost.error == 0 ? "it hung up" : std::strerror(lost.error);
  return Fail("lost the terminal (" + why + "); the show ended there");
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

namespace {

// The character set of the user's locale: UTF-8, or anything else, drawn one byte per cell.
bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

TerminalEnvironment ReadEnvironment() {
  TerminalEnvironment environment;
  environment.term = std::getenv("TERM");
  environment.colorterm = std::getenv("COLORTERM");
  environment.sty = std::getenv("STY");
  environment.tmux = std::getenv("TMUX");
  environment.xterm_version = std::getenv("XTERM_VERSION");
  environment.vte_version = std::getenv("VTE_VERSION");
  return environment;
}

}  // namespace

std::string TooFewColoursProblem(const char* term, int colours) {
  if (colours >= 8) return {};
  return "this terminal (TERM=" + std::string(term) +
         ") shows fewer than 8 colours; run ansicomic in a colour terminal, or set TERM to its "
         "type (for example TERM=xterm-256color)";
}

int RunInTerminal(const TerminalShow& show, ColourChoice colours) {
  const char* term = std::getenv("TERM");
  const std::string_view problem =
      TerminalProblem(isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1, term);
  if (!problem.empty()) return Fail(problem);
  const TerminfoTraits terminfo = ReadTerminfo(term, STDOUT_FILENO);
  const std::string colour_problem =
      terminfo.found ? TooFewColoursProblem(term, terminfo.colours) : "";
  if (!colour_problem.empty()) return Fail(colour_problem);

  const TerminalSetup setup =
      ChooseTerminalSetup(colours, ReadEnvironment(), terminfo, LocaleIsUtf8());
  const int output_fd = OpenTerminalForWriting(STDOUT_FILENO);
  if (output_fd < 0 ||
      !SaveTerminalModes(STDIN_FILENO, output_fd, setup.palette_reset, setup.clear_on_exit) ||
      !InstallSignalHandlers() || !EnterTerminalModes()) {
    return Fail("cannot switch the terminal to full-screen mode");
  }

  int code = 1;
  try {
    TerminalPlatform platform(STDIN_FILENO, output_fd, setup.render);
    code = platform.WaitForRoom() ? show(platform, BlankDisplay()) : kBreakExitCode;
    platform.DrawPending();  // the last frame, whose refresh has not come yet
  } catch (const TerminalLost& lost) {
    LeaveTerminalModes();  // as far as a vanished terminal takes it
    return SayTerminalLost(lost);
  } catch (...) {
    LeaveTerminalModes();
    throw;
  }
  // After a break, "^C" on the shell's screen, as a shell shows an interrupted command.
  LeaveTerminalModes(code == kBreakExitCode ? "^C\r\n" : "");
  return code;
}

}  // namespace ansicomic
