#include "platform/terminal/terminal_app.h"

#include <langinfo.h>
#include <unistd.h>

#include <chrono>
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
#include "platform/terminal/terminal_query.h"
#include "vga/palette.h"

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

// One line on standard error while raw mode may be in force, which leaves a line feed without
// its carriage return.
void Warn(std::string_view warning) {
  std::fprintf(stderr, "ansicomic: %.*s%s", static_cast<int>(warning.size()), warning.data(),
               isatty(STDERR_FILENO) == 1 ? "\r\n" : "\n");
  std::fflush(stderr);
}

}  // namespace

// The first problem found wins, so a redirected input is reported even when TERM is also unset. An
// empty result vouches that `term` is neither null nor empty, which the later steps rely on.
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
  // A program starts in the C locale, and nl_langinfo would report that one's character set if
  // this call did not come first.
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
  environment.konsole_version = std::getenv("KONSOLE_VERSION");
  return environment;
}

struct Start {
  TerminalSetup setup;
  KeyDecoder decoder;  // holds what the last answers left unfinished
  bool break_requested = false;
};

// Asks the terminal what it is, and its palette where palette mode is wanted, within one wait
// of kAnswerWait, and chooses the setup from the answers.
Start AskAndChoose(ColourChoice colours, const TerminalEnvironment& environment,
                   const TerminfoTraits& terminfo, bool utf8) {
  Start start;
  TerminalAnswers answers;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  start.break_requested =
      AskTerminal(STDIN_FILENO, STDOUT_FILENO, kIdentifyQueries, deadline, start.decoder, answers)
          .break_requested;
  const TerminalIdentity identity = IdentifyTerminal(answers, environment);
  start.setup = ChooseTerminalSetup(colours, identity, answers, environment, terminfo, utf8);
  if (start.setup.ask_palette && !start.break_requested) {
    start.break_requested =
        AskTerminal(STDIN_FILENO, STDOUT_FILENO, PaletteQueries(), deadline, start.decoder, answers)
            .break_requested;
    answers.palette_asked = true;
    start.setup = ChooseTerminalSetup(colours, identity, answers, environment, terminfo, utf8);
  }
  return start;
}

// After a break, on the shell's screen, as a shell shows an interrupted command.
constexpr std::string_view kCaretC = "^C\r\n";

}  // namespace

// A count of -1 is refused like any other below 8. `term` must not be null, since a std::string is
// made from it.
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

  // Raw input first, so that the answers to the questions are not echoed; the show's screen
  // once they have come, and the warning, if any, has been written on the normal screen.
  const int output_fd = OpenTerminalForWriting(STDOUT_FILENO);
  if (output_fd < 0 ||
      !SaveTerminalModes(STDIN_FILENO, output_fd, "", !terminfo.alternate_screen) ||
      !InstallSignalHandlers() || !EnterRawInput()) {
    return Fail("cannot switch the terminal to full-screen mode");
  }
  Start start;
  try {
    start = AskAndChoose(colours, ReadEnvironment(), terminfo, LocaleIsUtf8());
  } catch (const TerminalLost& lost) {
    LeaveTerminalModes();
    return SayTerminalLost(lost);
  }
  const TerminalSetup& setup = start.setup;
  PrepareLeaving(setup.palette_restore, setup.clear_on_exit);
  if (!setup.warning.empty()) Warn(setup.warning);
  if (start.break_requested) {
    LeaveTerminalModes(kCaretC);
    return kBreakExitCode;
  }
  if (!EnterTerminalModes()) {
    LeaveTerminalModes();
    return Fail("cannot switch the terminal to full-screen mode");
  }

  int code = 1;
  try {
    TerminalPlatform platform(STDIN_FILENO, output_fd, setup.render, start.decoder);
    code = platform.WaitForRoom() ? show(platform, BlankDisplay()) : kBreakExitCode;
    platform.DrawPending();  // the last frame, whose refresh has not come yet
  } catch (const TerminalLost& lost) {
    LeaveTerminalModes();  // as far as a vanished terminal takes it
    return SayTerminalLost(lost);
  } catch (...) {
    LeaveTerminalModes();
    throw;
  }
  LeaveTerminalModes(code == kBreakExitCode ? kCaretC : "");
  // Where there is no alternate screen, the show has cleared the warning away with its own.
  if (!setup.warning.empty() && setup.clear_on_exit && isatty(STDERR_FILENO) == 1)
    Warn(setup.warning);
  return code;
}

}  // namespace ansicomic
