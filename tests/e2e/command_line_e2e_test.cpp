// The four programs' command lines, run for real: --version and --help answer on standard
// output with exit code 0, a mistake gives the usage line on standard error and exit code 2, and
// the players decide that before they touch the terminal or open a window.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/command_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/temp_folder.h"

namespace ansicomic::testing {
namespace {

using namespace std::chrono_literals;

struct Program {
  const char* name;
  const char* path;
};

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"ansicomic", ANSICOMIC_BINARY},
#ifdef ANSICOMIC_WINDOW_BINARY
      {"ansicomic-window", ANSICOMIC_WINDOW_BINARY},
#endif
#ifdef ANSICOMIC_RECORD_BINARY
      {"ansicomic-record", ANSICOMIC_RECORD_BINARY},
#endif
      {"ansicomic-dump", ANSICOMIC_DUMP_BINARY},
  };
  return programs;
}

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs `path` with one argument, without a display, input from /dev/null.
ProgramRun RunWith(const std::string& path, const std::string& argument) {
  TempFolder streams;
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + path + "' '" + argument +
                              "' </dev/null >'" + (streams / "out") + "' 2>'" + (streams / "err") +
                              "'";
  const int status = std::system(command.c_str());
  ProgramRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(streams / "out");
  run.err = ReadFile(streams / "err");
  return run;
}

class ProgramCommandLine : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramCommandLine, VersionGivesTheNameAndTheProjectVersion) {
  const ProgramRun run = RunWith(GetParam().path, "--version");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, std::string(GetParam().name) + " " ANSICOMIC_PROJECT_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

TEST_P(ProgramCommandLine, HelpStartsWithTheUsageLine) {
  const ProgramRun run = RunWith(GetParam().path, "--help");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("usage: " + std::string(GetParam().name) + " "), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_P(ProgramCommandLine, AnUnknownOptionGivesTheUsageLineAndExitCode2) {
  const ProgramRun run = RunWith(GetParam().path, "--no-such-option");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.find("usage: " + std::string(GetParam().name) + " "), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCommandLine, ::testing::ValuesIn(Programs()),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// In a real terminal, a mistake leaves the screen and the modes as they were: the usage line goes
// to standard error and nothing at all to the terminal.
class TerminalCommandLineMistake : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalCommandLineMistake, LeavesTheTerminalAlone) {
  PtyOptions options;
  options.argv = {ANSICOMIC_BINARY, GetParam()};
  options.environment = {{"TERM", "xterm-256color"}};
  PtySession session(options);
  ASSERT_TRUE(session.PumpUntil([&] { return session.Ended(); }, 10s));
  session.Pump(100ms);
  EXPECT_EQ(session.ExitCode(), 2);
  const std::string& said = session.PipedOutput();  // standard error
  EXPECT_EQ(said.find("usage: ansicomic "), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  const bool untouched =
      session.LooksBlack() && session.ScreenText().find_first_not_of(" \n") == std::string::npos;
  EXPECT_TRUE(untouched) << session.ScreenText();
  EXPECT_TRUE(SameModes(session.CurrentModes(), session.InitialModes()));
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Mistakes, TerminalCommandLineMistake,
                         ::testing::Values("--bogus", "story.ans", "-h"));

}  // namespace
}  // namespace ansicomic::testing
