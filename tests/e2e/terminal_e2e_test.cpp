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
  // Late answers to the queries of the start too, rxvt-unicode's ended by ESC alone among them.
  for (const char* report :
       {"\x1b[I", "\x1b[O", "\x1b[8;25;80t", "\x1b[1;1R", "\x1b[1;40R", "\x1bP>|XTerm(379)\x1b\\",
        "\x1b[>85;95;0c", "\x1b]4;1;rgb:cdcd/0000/0000\x07",
        "\x1b]4;0;rgb:0000/0000/0000\x1b\x1b]4;1;rgb:cdcd/0000/0000\x1b\x1b[?1;2c"}) {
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
  options.argv.emplace_back("--colours=16");
  PtySession session(options);
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 2);
  EXPECT_EQ(session.Output().find("\x1b"), std::string::npos) << "the terminal was touched";
  EXPECT_EQ(session.PipedOutput(),
            "ansicomic: --colours takes auto, palette, 24bit or 256, not 16\n"
            "usage: ansicomic [--colours=auto|palette|24bit|256] [--help] [--version]\n");
}

// Palette mode gives a terminal that did not tell its palette the palette back (OSC 104) on the
// ways out that break off the show; the show's own end, by the same way out, is TerminalShow's.
enum class Ending : std::uint8_t { kBreak, kSigterm };

struct PaletteEndCase {
  const char* name;
  Ending ending;
};

void PrintTo(const PaletteEndCase& c, std::ostream* os) { *os << c.name; }

class PaletteModeEnd : public ::testing::TestWithParam<PaletteEndCase> {};

TEST_P(PaletteModeEnd, GivesThePaletteBack) {
  PtyOptions options = ShowOptions();
  options.argv.emplace_back("--colours=palette");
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
  options.argv.emplace_back("--colours=palette");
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

// ---------------------------------------------------------------------------------------------
// The terminal named by its answers, not by the variables it inherited.

// Everything the show wrote after the last of its pictures: the way out.
std::string_view LastBytes(const std::string& bytes, std::size_t count = 700) {
  return std::string_view(bytes).substr(bytes.size() - std::min(bytes.size(), count));
}

bool SetsAPaletteEntry(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b]4;"); at != std::string_view::npos;
       at = bytes.find("\x1b]4;", at + 1)) {
    const std::size_t end = bytes.find_first_of("\a\x1b", at + 1);
    if (bytes.substr(at, end - at).find("rgb:") != std::string_view::npos) return true;
  }
  return false;
}

struct SilentCase {
  const char* name;
  const char* term;
  const char* variable;
  const char* value;
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class SilentTerminal : public ::testing::TestWithParam<SilentCase> {};

// A terminal that answers nothing, with a variable inherited from a terminal that repaints and
// a TERM of its own: nothing is known of it, and the show sends no OSC 4 at all, query or
// change.
TEST_P(SilentTerminal, GetsNoPaletteModeFromItsVariables) {
  const SilentCase& c = GetParam();
  PtyOptions options = ShowOptions();
  options.emulator_answers = false;
  SetVariable(options, "TERM", c.term);
  SetVariable(options, c.variable, c.value);
  PtySession session(options);
  ASSERT_TRUE(WaitForHeldPicture(session));
  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.Output().find("\x1b]4;"), std::string::npos);
  EXPECT_EQ(session.Output().find("\x1b[>0q\x1b[>c\x1b[c"), 0u) << "asked first, and once";
}

INSTANTIATE_TEST_SUITE_P(
    Variables, SilentTerminal,
    ::testing::Values(SilentCase{"VteVersion", "rxvt-unicode-256color", "VTE_VERSION", "7006"},
                      SilentCase{"XtermVersion", "xterm-256color", "XTERM_VERSION", "XTerm(379)"}),
    [](const auto& test) { return std::string(test.param.name); });

// The palette of a terminal that answers as xterm 379 does, set by its user before the show:
// none of it is what OSC 104 would bring back.
constexpr std::uint32_t kUsersPalette[16] = {
    0x101010, 0xc00000, 0x00c000, 0xc0c000, 0x0000c0, 0xc000c0, 0x00c0c0, 0xd0d0d0,
    0x404040, 0xff4040, 0x40ff40, 0xffff40, 0x4040ff, 0xff40ff, 0x40ffff, 0xf0f0f0};

PtyOptions AnsweringAsXterm() {
  PtyOptions options = ShowOptions();
  options.emulator_answers = false;
  options.answers = {{"\x1b[>0q", "\x1bP>|XTerm(379)\x1b\\"},
                     {"\x1b[>c", "\x1b[>41;379;0c"},
                     {"\x1b[c", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}};
  options.answers_palette = true;
  for (int index = 0; index < 16; ++index)
    options.palette.emplace_back(index, kUsersPalette[index]);
  return options;
}

void ExpectTheUsersPalette(const PtySession& session) {
  for (int index = 0; index < 16; ++index)
    EXPECT_EQ(session.PaletteEntry(index), kUsersPalette[index]) << "entry " << index;
}

// The terminal's palette as it was, and in the form it gave it: every entry set again as the
// terminal wrote it, and no reset, which would bring back its defaults instead.
void ExpectTheUsersPaletteGivenBack(const PtySession& session) {
  ExpectTheUsersPalette(session);
  const std::string_view last = LastBytes(session.Output());
  EXPECT_NE(last.find("\x1b]4;1;rgb:c0c0/0000/0000\x1b\\"), std::string_view::npos)
      << "not the terminal's own form of the entry";
  EXPECT_EQ(last.find("\x1b]104"), std::string_view::npos) << "a reset, not the entries given";
}

// The one whole show in real time (a minute and a half), in the terminal with the most to give
// back at the end: one that answers as xterm does, with a palette of its user's. No variable
// names it: its answers do, and it gets palette mode. At the end the show has paused six times
// and the terminal has its modes, its screen and its own palette back.
TEST(TerminalShow, PlaysToTheEndAndGivesTheTerminalItsOwnPaletteBack) {
  PtySession session(AnsweringAsXterm());
  const int pauses = WatchShow(session, 400s);
  ASSERT_TRUE(WaitForEnd(session)) << session.ScreenText();
  EXPECT_EQ(session.ExitCode(), 0) << session.PipedOutput();
  EXPECT_EQ(pauses, 6);
  EXPECT_TRUE(SetsAPaletteEntry(session.Output())) << "not in palette mode";
  ExpectTerminalRestored(session);
  ExpectTheUsersPaletteGivenBack(session);
}

enum class XtermEnding : std::uint8_t { kBreak, kSigterm, kStopThenBreak };

struct XtermEndCase {
  const char* name;
  XtermEnding ending;
};

void PrintTo(const XtermEndCase& c, std::ostream* os) { *os << c.name; }

class XtermPaletteEnd : public ::testing::TestWithParam<XtermEndCase> {};

// The same terminal gets its palette back as it was on the ways out that break off the show,
// around a stop too.
TEST_P(XtermPaletteEnd, GivesTheTerminalItsOwnPaletteBack) {
  PtySession session(AnsweringAsXterm());
  ASSERT_TRUE(WaitForHeldPicture(session));
  ASSERT_TRUE(SetsAPaletteEntry(session.Output())) << "not in palette mode";
  switch (GetParam().ending) {
    case XtermEnding::kBreak: session.Type("\x03"); break;
    case XtermEnding::kSigterm: session.Signal(SIGTERM); break;
    case XtermEnding::kStopThenBreak:
      session.Type("\x1a");
      ASSERT_TRUE(session.PumpUntil([&] { return session.Stopped(); }, 5s));
      session.Pump(100ms);
      ExpectTheUsersPalette(session);
      session.Signal(SIGCONT);
      ASSERT_TRUE(
          session.PumpUntil([&] { return session.PaletteEntry(7) != kUsersPalette[7]; }, 5s))
          << "the show's palette did not come back";
      session.Type("\x03");
      break;
  }
  ASSERT_TRUE(WaitForEnd(session));
  ExpectTerminalRestored(session);
  ExpectTheUsersPaletteGivenBack(session);
}

INSTANTIATE_TEST_SUITE_P(Endings, XtermPaletteEnd,
                         ::testing::Values(XtermEndCase{"Break", XtermEnding::kBreak},
                                           XtermEndCase{"Sigterm", XtermEnding::kSigterm},
                                           XtermEndCase{"StopThenBreak",
                                                        XtermEnding::kStopThenBreak}),
                         [](const auto& test) { return std::string(test.param.name); });

// Forced palette mode in a terminal that answers nothing: each entry reset by its index, then
// all of them, since some terminals take only one of the two.
TEST(PaletteMode, ASilentTerminalEndsWithTheIndexedReset) {
  PtyOptions options = ShowOptions();
  options.emulator_answers = false;
  options.argv.emplace_back("--colours=palette");
  PtySession session(options);
  ASSERT_TRUE(WaitForHeldPicture(session));
  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  const std::string& bytes = session.Output();
  const std::size_t reset =
      bytes.rfind("\x1b]104;0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15\x1b\\\x1b]104\x1b\\");
  ASSERT_NE(reset, std::string::npos) << LastBytes(bytes, 200);
  EXPECT_EQ(bytes.find("\x1b]4;", reset), std::string::npos) << "an entry set after the reset";
  ExpectTerminalRestored(session);
}

// 24-bit colour asked for inside GNU screen 4, which misreads it: one line says so, and the
// show draws in what screen shows.
TEST(TerminalKinds, TrueColourInGnuScreen4SaysWhyAndIsNotUsed) {
  PtyOptions options = ShowOptions();
  options.argv.emplace_back("--colours=24bit");
  options.emulator_answers = false;
  options.answers = {{"\x1b[>c", "\x1b[>83;40900;0c"}, {"\x1b[c", "\x1b[?1;2c"}};
  SetVariable(options, "TERM", "screen");
  SetVariable(options, "STY", "1234.pts-0.host");
  PtySession session(options);
  ASSERT_TRUE(WaitForHeldPicture(session));
  session.Type("\x03");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.ExitCode(), 255);
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.Output().find("38;2;"), std::string::npos);
  EXPECT_EQ(session.Output().find("48;2;"), std::string::npos);
  EXPECT_EQ(session.PipedOutput(),
            "ansicomic: --colours=24bit does not work in GNU screen, which misreads 24-bit "
            "colour codes before version 5.0; using the 16 standard colours instead\n");
}

}  // namespace
}  // namespace ansicomic::testing
