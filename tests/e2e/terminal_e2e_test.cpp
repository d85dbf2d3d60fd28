// The real `ansicomic` in a pseudo-terminal, read through libvterm: the whole show, breaking
// off, signals, suspending and resuming, small windows and unfit terminals. Every way out must
// leave the terminal as the program found it.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/show_viewer.h"

namespace ansicomic::testing {
namespace {

using namespace std::chrono_literals;

PtyOptions ShowOptions(int columns = 80, int rows = 25) {
  PtyOptions options;
  options.argv = {ANSICOMIC_BINARY};
  options.columns = columns;
  options.rows = rows;
  // The terminal's type alone: no variable of a terminal or multiplexer that the tests run in.
  options.environment = {{"TERM", "xterm-256color"},    {"STY", std::nullopt},
                         {"TMUX", std::nullopt},        {"XTERM_VERSION", std::nullopt},
                         {"VTE_VERSION", std::nullopt}, {"LC_ALL", "C.UTF-8"},
                         {"COLORTERM", std::nullopt}};
  return options;
}

// Until the picture has stayed the same, and not black, for a while: the show holds a page.
bool WaitForHeldPicture(PtySession& session) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < give_up && !session.Ended()) {
    const std::string before = session.Snapshot();
    session.Pump(300ms);
    if (!session.LooksBlack() && session.Snapshot() == before) return true;
  }
  return false;
}

// Until the program has ended, then the last of its output.
bool WaitForEnd(PtySession& session, std::chrono::milliseconds timeout = 10s) {
  const bool ended = session.PumpUntil([&] { return session.Ended(); }, timeout);
  session.Pump(200ms);
  return ended;
}

// Back in the shell: modes as before, the normal screen, the cursor showing.
void ExpectTerminalRestored(const PtySession& session) {
  EXPECT_TRUE(SameModes(session.CurrentModes(), session.InitialModes()));
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
}

// Palette mode sets the terminal's palette entries (OSC 4) and resets them (OSC 104) last.
void ExpectPaletteGivenBack(const std::string& bytes) {
  EXPECT_NE(bytes.find("\x1b]4;"), std::string::npos) << "no palette entry was set";
  const std::string last = bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 64));
  EXPECT_NE(last.find("\x1b]104\x1b\\"), std::string::npos) << "last bytes: " << last;
  EXPECT_EQ(bytes.find("\x1b]4;", bytes.rfind("\x1b]104")), std::string::npos)
      << "an entry set after the reset";
}

// The one whole show in real time (a minute and a half), in palette mode, the mode with the most
// to give back at the end: the terminal's modes and screen and its palette.
TEST(TerminalShow, PlaysToTheEndAndGivesTheTerminalBack) {
  PtyOptions options = ShowOptions();
  options.argv.emplace_back("--colours=palette");
  PtySession session(options);
  const int pauses = WatchShow(session, 400s);
  ASSERT_TRUE(WaitForEnd(session)) << session.ScreenText();
  EXPECT_EQ(session.ExitCode(), 0) << session.PipedOutput();
  EXPECT_EQ(pauses, 6);
  ExpectPaletteGivenBack(session.Output());
  ExpectTerminalRestored(session);
}

struct BreakCase {
  const char* name;
  bool from_keyboard;  // Ctrl-C typed, or SIGINT sent from outside
};

// Names the case in ctest.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class TerminalBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(TerminalBreak, EndsWith255AndShowsCaretC) {
  PtySession session(ShowOptions());
  ASSERT_TRUE(WaitForHeldPicture(session));
  if (GetParam().from_keyboard) {
    session.Type("\x03");
  } else {
    session.Signal(SIGINT);
  }
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255) << session.PipedOutput();
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.RowText(1).substr(0, 3), "^C ");
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalBreak,
                         ::testing::Values(BreakCase{"CtrlC", true}, BreakCase{"SigInt", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The story's rows below the picture: typed text that stays while a pause prompt waits, and is
// cleared when a key ends it.
std::string StoryRows(const PtySession& session) {
  std::string rows;
  for (int row = 15; row <= 24; ++row) rows += session.RowText(row) + "\n";
  return rows;
}

// Terminal reports that arrive at a pause prompt, whole or cut by a silence, are not keys: the
// prompt goes on waiting. Ctrl-C right after the start of a control string still breaks.
TEST(TerminalReports, LeaveAPauseWaitingAndNeverHoldBackCtrlC) {
  PtySession session(ShowOptions());
  ASSERT_TRUE(session.PumpUntil([&] { return PauseShowing(session); }, 120s))
      << session.ScreenText();
  const std::string story = StoryRows(session);
  for (const char* report : {"\x1b[I", "\x1b[O", "\x1b[8;25;80t", "\x1b[1;1R", "\x1b[1;40R"}) {
    session.Type(report);
    session.Pump(100ms);
  }
  session.Type("\x1b[?6");
  session.Pump(300ms);
  session.Type("2;22c");
  session.Pump(1000ms);
  EXPECT_EQ(StoryRows(session), story) << "a report ended the pause";

  session.Type("\x1b]\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255) << session.PipedOutput();
  ExpectTerminalRestored(session);
}

// A megabyte of random bytes typed during a hold (keys, broken sequences, starts of reports):
// the show takes them all, and the Ctrl-C that follows still breaks at once.
TEST(TerminalFlood, CtrlCAfterAMegabyteOfRandomBytesStillBreaks) {
  PtySession session(ShowOptions());
  ASSERT_TRUE(WaitForHeldPicture(session));
  std::uint32_t state = 12345;
  std::string block(4096, ' ');
  for (int round = 0; round < 256 && !session.Ended(); ++round) {
    for (char& byte : block) {
      state = state * 1103515245u + 12345u;
      byte = static_cast<char>(state >> 24);
      if (byte == '\x03' || byte == '\x1a') byte = '\x1b';  // no break or suspend yet
    }
    session.Type(block);
    session.Pump(5ms);
  }
  ASSERT_FALSE(session.Ended()) << session.PipedOutput();
  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255) << session.PipedOutput();
  ExpectTerminalRestored(session);
}

class TerminalEndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminalEndingSignal, RestoresTheTerminalAndDiesOfTheSignal) {
  PtySession session(ShowOptions());
  ASSERT_TRUE(WaitForHeldPicture(session));
  session.Signal(GetParam());
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.EndingSignal(), GetParam());
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalEndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

struct HangUpCase {
  const char* name;
  bool hangup_ignored;  // started as under nohup: the terminal is found gone, not signalled
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class TerminalHangUp : public ::testing::TestWithParam<HangUpCase> {};

// The terminal's window closes during the show. The shell passes the hang-up on and the
// program dies of it, unless it finds the terminal gone before the signal comes, which is a
// race in the kernel; one that ignores the signal always finds the terminal gone. Having found
// it gone, the program ends with exit code 1 and says so in one line on its standard error,
// which is not that terminal here.
TEST_P(TerminalHangUp, EndsTheShowSayingWhyWhereItCanBeRead) {
  PtyOptions options = ShowOptions();
  options.hangup_ignored = GetParam().hangup_ignored;
  PtySession session(options);
  ASSERT_TRUE(WaitForHeldPicture(session));
  session.HangUp();
  ASSERT_TRUE(WaitForEnd(session));
  const std::string& said = session.PipedOutput();
  if (!GetParam().hangup_ignored && session.EndingSignal()) {
    EXPECT_EQ(session.EndingSignal(), SIGHUP);
    EXPECT_EQ(said, "");
    return;
  }
  EXPECT_EQ(session.ExitCode(), 1) << said;
  EXPECT_EQ(said.find("ansicomic: lost the terminal"), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalHangUp,
                         ::testing::Values(HangUpCase{"Signalled", false},
                                           HangUpCase{"Ignored", true}),
                         [](const auto& test) { return std::string(test.param.name); });

struct SuspendCase {
  const char* name;
  bool from_keyboard;  // Ctrl-Z typed, or SIGTSTP sent from outside
};

// Names the case in ctest.
void PrintTo(const SuspendCase& c, std::ostream* os) { *os << c.name; }

class TerminalSuspend : public ::testing::TestWithParam<SuspendCase> {};

// Stopped in the middle of a page's 2-second hold, for longer than the hold: on resume the same
// picture comes back and stays, since the time stopped does not count.
TEST_P(TerminalSuspend, StopsWithTheTerminalRestoredAndResumesWhereItWas) {
  PtySession session(ShowOptions());
  ASSERT_TRUE(WaitForHeldPicture(session));
  const std::string held = session.Snapshot();
  if (GetParam().from_keyboard) {
    session.Type("\x1a");
  } else {
    session.Signal(SIGTSTP);
  }
  ASSERT_TRUE(session.PumpUntil([&] { return session.Stopped(); }, 5s));
  session.Pump(100ms);
  ExpectTerminalRestored(session);

  session.Pump(2500ms);
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.PumpUntil(
      [&] { return session.AlternateScreen() && session.Snapshot() == held; }, 5s));
  EXPECT_FALSE(session.CursorVisible());
  session.Pump(1000ms);
  EXPECT_EQ(session.Snapshot(), held) << "the show ran on through the time it was stopped";

  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalSuspend,
                         ::testing::Values(SuspendCase{"CtrlZ", true},
                                           SuspendCase{"SigTstp", false}),
                         [](const auto& test) { return std::string(test.param.name); });

bool NoticeShowing(const PtySession& session) {
  return session.ScreenText().find("at least 80 x 25") != std::string::npos;
}

TEST(TerminalSize, ASmallWindowGetsTheNoticeUntilItIsLargeEnough) {
  PtySession session(ShowOptions(60, 20));
  ASSERT_TRUE(session.PumpUntil([&] { return NoticeShowing(session); }, 5s))
      << session.ScreenText();
  EXPECT_NE(session.ScreenText().find("now 60 x 20"), std::string::npos);

  session.Resize(100, 30);
  ASSERT_TRUE(WaitForHeldPicture(session));
  EXPECT_FALSE(NoticeShowing(session));
  // Centred: five blank columns on each side, rows 1-2 and 28-30 blank.
  for (int row : {1, 2, 28, 29, 30}) EXPECT_EQ(session.RowText(row), std::string(100, ' '));

  session.Resize(70, 24);  // shrinks during the show
  ASSERT_TRUE(session.PumpUntil([&] { return NoticeShowing(session); }, 5s));
  session.Resize(80, 25);
  ASSERT_TRUE(
      session.PumpUntil([&] { return !NoticeShowing(session) && !session.LooksBlack(); }, 20s));

  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
}

TEST(TerminalSize, CtrlCAtTheNoticeQuits) {
  PtySession session(ShowOptions(60, 20));
  ASSERT_TRUE(session.PumpUntil([&] { return NoticeShowing(session); }, 5s));
  session.Type("x\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
}

struct UnfitCase {
  const char* name;
  bool input_from_null;
  bool output_to_pipe;
  std::optional<std::string> term;
  const char* message;
};

// Names the case in ctest.
void PrintTo(const UnfitCase& c, std::ostream* os) { *os << c.name; }

class TerminalUnfit : public ::testing::TestWithParam<UnfitCase> {};

TEST_P(TerminalUnfit, SaysWhatIsWrongAndLeavesTheTerminalAlone) {
  const UnfitCase& c = GetParam();
  PtyOptions options = ShowOptions();
  options.input_from_null = c.input_from_null;
  options.output_to_pipe = c.output_to_pipe;
  options.environment.front() = {"TERM", c.term};
  PtySession session(options);
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 1);
  const std::string& said = session.PipedOutput();
  EXPECT_EQ(said.find("ansicomic: "), 0u) << said;
  EXPECT_NE(said.find(c.message), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  const bool untouched =
      session.LooksBlack() && session.ScreenText().find_first_not_of(" \n") == std::string::npos;
  EXPECT_TRUE(untouched) << session.ScreenText();
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalUnfit,
    ::testing::Values(
        UnfitCase{"OutputNotATerminal", false, true, "xterm", "standard output is not a terminal"},
        UnfitCase{"InputNotATerminal", true, false, "xterm", "standard input is not a terminal"},
        UnfitCase{"NoTerm", false, false, std::nullopt, "TERM is not set"},
        UnfitCase{"DumbTerm", false, false, "dumb", "TERM=dumb"}),
    [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Terminals of other kinds: GNU screen, a locale that is not UTF-8, palette mode.

void SetVariable(PtyOptions& options, const std::string& name, std::optional<std::string> value) {
  for (auto& [variable, setting] : options.environment) {
    if (variable == name) {
      setting = std::move(value);
      return;
    }
  }
  options.environment.emplace_back(name, std::move(value));
}

// Whether the bytes erase anything in a colour: ECH, EL, or ED after a background was set.
bool ErasesInColour(std::string_view bytes) {
  bool background_set = false;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
      ++end;
    if (end >= bytes.size()) break;
    const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
    switch (bytes[end]) {
      case 'm':
        for (std::size_t from = 0; from <= parameters.size();) {
          std::size_t to = parameters.find(';', from);
          if (to == std::string_view::npos) to = parameters.size();
          const std::string_view parameter = parameters.substr(from, to - from);
          if (parameter.empty() || parameter == "0" || parameter == "49") background_set = false;
          if (parameter.size() == 2 && parameter[0] == '4' && parameter != "49")
            background_set = true;  // 40-47 and 48 (which 38;5 or 38;2 never hold in front)
          from = to + 1;
        }
        break;
      case 'X':
      case 'K': return true;
      case 'J':
        if (background_set) return true;
        break;
      default: break;
    }
  }
  return false;
}

// GNU screen as it comes: no background colour erase, no alternate screen, and the outer
// terminal's COLORTERM=truecolor, which screen 4.9 does not understand. The show trusts
// screen's terminfo (8 colours), draws every cell itself and clears the screen on exit.
TEST(TerminalKinds, GnuScreenWithoutBceGetsEveryCellDrawnAndNoTrueColour) {
  PtyOptions options = ShowOptions();
  SetVariable(options, "TERM", "screen");
  SetVariable(options, "STY", "1234.pts-0.host");
  SetVariable(options, "COLORTERM", "truecolor");
  PtySession session(options);
  ASSERT_TRUE(WaitForHeldPicture(session));
  EXPECT_EQ(session.CellsInDefaultBackground(), 0) << session.ScreenText();
  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
  const std::string& bytes = session.Output();
  EXPECT_EQ(bytes.find("38;2;"), std::string::npos);
  EXPECT_EQ(bytes.find("48;2;"), std::string::npos);
  EXPECT_EQ(bytes.find("38;5;"), std::string::npos);
  EXPECT_FALSE(ErasesInColour(bytes));
  const std::size_t leave = bytes.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(bytes.substr(0, leave).rfind("\x1b[0m"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[2J\x1b[H", bytes.rfind("\x1b[0m", leave)), std::string::npos)
      << "the screen is not cleared on the way out";
}

// In the C locale: not one byte above 7Fh, and the logo page's degree sign as its stand-in,
// in its own cell, so that the row keeps its length. (Line drawing through DEC special
// graphics is checked with the renderer's own tests.)
TEST(TerminalKinds, TheCLocaleGetsOnlyAsciiBytes) {
  PtyOptions options = ShowOptions();
  SetVariable(options, "LC_ALL", "C");
  PtySession session(options);
  ASSERT_TRUE(WaitForHeldPicture(session));
  const std::string screen = session.ScreenText();
  EXPECT_EQ(screen.size(), 25u * 81u) << "a row is not 80 cells: " << screen;
  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
  const std::string& bytes = session.Output();
  const auto high = std::count_if(bytes.begin(), bytes.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0;
  });
  EXPECT_EQ(high, 0);
}

TEST(TerminalKinds, AFewColoursOnlyGetsOneLineAndExitCode1) {
  PtyOptions options = ShowOptions();
  SetVariable(options, "TERM", "vt100");
  PtySession session(options);
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 1);
  const std::string& said = session.PipedOutput();
  EXPECT_EQ(said.find("ansicomic: this terminal (TERM=vt100) shows fewer than 8 colours"), 0u)
      << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << "the terminal was touched";
}

TEST(TerminalKinds, AnUnknownColoursValueIsNamedAboveTheUsageWithExitCode2) {
  PtyOptions options = ShowOptions();
  options.argv.push_back("--colours=16");
  PtySession session(options);
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 2);
  EXPECT_EQ(session.Output().find("\x1b"), std::string::npos) << "the terminal was touched";
  EXPECT_EQ(session.PipedOutput(),
            "ansicomic: --colours takes auto, palette, 24bit or 256, not 16\n"
            "usage: ansicomic [--colours=auto|palette|24bit|256] [--help] [--version]\n");
}

// Palette mode gives the terminal its palette back (OSC 104) on the ways out that break off the
// show too (the show's own end is TerminalShow's).
enum class Ending : std::uint8_t { kBreak, kSigterm };

struct PaletteEndCase {
  const char* name;
  Ending ending;
};

void PrintTo(const PaletteEndCase& c, std::ostream* os) { *os << c.name; }

class PaletteModeEnd : public ::testing::TestWithParam<PaletteEndCase> {};

TEST_P(PaletteModeEnd, GivesThePaletteBack) {
  PtyOptions options = ShowOptions();
  options.argv.push_back("--colours=palette");
  PtySession session(options);
  ASSERT_TRUE(WaitForHeldPicture(session));
  switch (GetParam().ending) {
    case Ending::kBreak: session.Type("\x03"); break;
    case Ending::kSigterm: session.Signal(SIGTERM); break;
  }
  ASSERT_TRUE(WaitForEnd(session));
  ExpectPaletteGivenBack(session.Output());
  ExpectTerminalRestored(session);
}

// Ctrl-Z gives the palette back before the stop, and the next picture sets it again.
TEST(PaletteMode, SuspendGivesThePaletteBackAndResumeSetsItAgain) {
  PtyOptions options = ShowOptions();
  options.argv.push_back("--colours=palette");
  PtySession session(options);
  ASSERT_TRUE(WaitForHeldPicture(session));
  session.Type("\x1a");
  ASSERT_TRUE(session.PumpUntil([&] { return session.Stopped(); }, 5s));
  session.Pump(100ms);
  const std::size_t stopped_at = session.Output().size();
  const std::string tail =
      session.Output().substr(stopped_at - std::min<std::size_t>(stopped_at, 64));
  EXPECT_NE(tail.find("\x1b]104\x1b\\"), std::string::npos) << tail;
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.PumpUntil(
      [&] { return session.Output().find("\x1b]4;", stopped_at) != std::string::npos; }, 5s))
      << "the palette was not set again";
  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Endings, PaletteModeEnd,
                         ::testing::Values(PaletteEndCase{"Break", Ending::kBreak},
                                           PaletteEndCase{"Sigterm", Ending::kSigterm}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ansicomic::testing
