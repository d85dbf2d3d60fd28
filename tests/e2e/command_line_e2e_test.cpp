// The four programs' command lines, run for real: --version and --help answer on standard
// output with exit code 0, a mistake gives one line saying what was wrong and the usage line on
// standard error and exit code 2, and the players decide that before they touch the terminal or
// open a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/command_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/temp_folder.h"
#include "tests/tool_run.h"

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

// Runs `path` with one argument, without a display, input from /dev/null; `output` is where
// standard output goes, if not to a file that is read back.
ToolRun RunWith(const std::string& path, const std::string& argument,
                const std::string& output = "") {
  TempFolder streams;
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(path) + " " +
                        Quoted(argument) + " </dev/null" + CaughtStreams(streams);
  if (!output.empty()) command += " >" + Quoted(output);
  return RunCaught(command, streams);
}

class ProgramCommandLine : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramCommandLine, VersionGivesTheNameAndTheProjectVersion) {
  const ToolRun run = RunWith(GetParam().path, "--version");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, std::string(GetParam().name) + " " ANSICOMIC_PROJECT_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

TEST_P(ProgramCommandLine, HelpStartsWithTheUsageLine) {
  const ToolRun run = RunWith(GetParam().path, "--help");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("usage: " + std::string(GetParam().name) + " "), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_P(ProgramCommandLine, AnUnknownOptionIsNamedAboveTheUsageLineWithExitCode2) {
  const ToolRun run = RunWith(GetParam().path, "--no-such-option");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  const std::string name = GetParam().name;
  const std::string reason = name + ": unknown option --no-such-option\n";
  EXPECT_EQ(run.err.substr(0, reason.size()), reason) << run.err;
  const std::string usage = run.err.substr(std::min(reason.size(), run.err.size()));
  EXPECT_EQ(usage.find("usage: " + name + " "), 0u) << run.err;
  EXPECT_EQ(usage.find('\n'), usage.size() - 1) << "two lines: " << run.err;
}

// An answer that cannot be written is a failure, said on standard error.
TEST_P(ProgramCommandLine, HelpOrVersionIntoAFullDiskSaysSoWithExitCode1) {
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    const ToolRun run = RunWith(GetParam().path, argument, "/dev/full");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, std::string(GetParam().name) +
                           ": writing standard output: No space left on device\n");
  }
}

// What was typed comes back without anything that a terminal would take for a command: C1
// controls written in UTF-8 (here CSI), C0 controls and bytes that are no UTF-8.
TEST_P(ProgramCommandLine, AMistakeShowsWhatWasTypedWithoutControlCharacters) {
  const ToolRun run = RunWith(GetParam().path,
                              "--x\xc2\x9b"
                              "2J\x1b]0;t\a\xff\xe2\x94");
  EXPECT_EQ(run.exit_code, 2);
  const std::string reason = std::string(GetParam().name) + ": unknown option --x?2J?]0;t???\n";
  EXPECT_EQ(run.err.substr(0, reason.size()), reason) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCommandLine, ::testing::ValuesIn(Programs()),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// In a real terminal, a mistake leaves the screen and the modes as they were: what was wrong and
// the usage line go to standard error and nothing at all to the terminal.
struct Mistake {
  const char* argument;
  const char* reason;
};

void PrintTo(const Mistake& mistake, std::ostream* os) { *os << mistake.argument; }

class TerminalCommandLineMistake : public ::testing::TestWithParam<Mistake> {};

TEST_P(TerminalCommandLineMistake, SaysWhatWasWrongAndLeavesTheTerminalAlone) {
  PtyOptions options;
  options.argv = {ANSICOMIC_BINARY, GetParam().argument};
  options.environment = {{"TERM", "xterm-256color"}};
  PtySession session(options);
  ASSERT_TRUE(session.PumpUntil([&] { return session.Ended(); }, 10s));
  session.Pump(100ms);
  EXPECT_EQ(session.ExitCode(), 2);
  const std::string& said = session.PipedOutput();  // standard error
  EXPECT_EQ(said, "ansicomic: " + std::string(GetParam().reason) +
                      "\n"
                      "usage: ansicomic [--colours=auto|palette|24bit|256] [--help] [--version]\n");
  const bool untouched =
      session.LooksBlack() && session.ScreenText().find_first_not_of(" \n") == std::string::npos;
  EXPECT_TRUE(untouched) << session.ScreenText();
  EXPECT_TRUE(SameModes(session.CurrentModes(), session.InitialModes()));
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, TerminalCommandLineMistake,
    ::testing::Values(
        Mistake{"--bogus", "unknown option --bogus"},
        Mistake{"story.ans", "unexpected argument story.ans"}, Mistake{"-h", "unknown option -h"},
        Mistake{"--colours", "--colours needs a value"},
        Mistake{"--colours=neon", "--colours takes auto, palette, 24bit or 256, not neon"},
        Mistake{"--colours=\x1b[31m", "--colours takes auto, palette, 24bit or 256, not ?[31m"}));

}  // namespace
}  // namespace ansicomic::testing
