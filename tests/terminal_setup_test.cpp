// The choice of colour mode, character set and exit clean-up from the environment, terminfo's
// answers and the --colours option: one table of terminals.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/colour_support.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/terminal_app.h"

namespace ansicomic::testing {
namespace {

// One row of the table: what the terminal reports and the user asked for, then what the setup must
// be. Rows are filled by position, so one that expects clear_on_exit must also spell out dialect,
// even where the mode makes it irrelevant.
struct SetupCase {
  const char* name;
  TerminalEnvironment environment;
  TerminfoTraits terminfo;
  ColourChoice choice;
  ColourMode mode;
  PaletteDialect dialect = PaletteDialect::kOsc4;
  bool clear_on_exit = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetupCase. Failures then show the row's name instead of a byte dump.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

// The values are positional, so reordering the fields of TerminfoTraits would silently change
// these rows. Comparing constants shows what a row isolates: kNoAlternateScreen differs from
// kXterm256 only in the fourth value, kScreen256 only in the third.
constexpr TerminfoTraits kXterm256{true, 256, true, true, false};
constexpr TerminfoTraits kXtermDirect{true, 0x1000000, true, true, true};
constexpr TerminfoTraits kScreen{true, 8, false, true, false};
constexpr TerminfoTraits kScreen256{true, 256, false, true, false};
constexpr TerminfoTraits kLinux{true, 8, true, false, false};
constexpr TerminfoTraits kNoAlternateScreen{true, 256, true, false, false};

// Arguments left out stay nullptr, so a row lists variables only up to the last one it needs. The
// order must match the fields of TerminalEnvironment.
TerminalEnvironment Env(const char* term, const char* colorterm = nullptr,
                        const char* sty = nullptr, const char* tmux = nullptr,
                        const char* xterm = nullptr, const char* vte = nullptr) {
  return {term, colorterm, sty, tmux, xterm, vte};
}

class TerminalSetupChoice : public ::testing::TestWithParam<SetupCase> {};

TEST_P(TerminalSetupChoice, PicksTheModeTheTerminalCanShow) {
  const SetupCase& c = GetParam();
  const TerminalSetup setup = ChooseTerminalSetup(c.choice, c.environment, c.terminfo, true);
  // Enums are compared as ints so that a failure prints readable numbers.
  EXPECT_EQ(static_cast<int>(setup.render.colour_mode), static_cast<int>(c.mode));
  EXPECT_EQ(setup.render.back_colour_erase, c.terminfo.back_colour_erase);
  EXPECT_EQ(setup.clear_on_exit, c.clear_on_exit);
  EXPECT_EQ(setup.render.standard_colours, 16);  // SGR 90-97 even where terminfo says 8
  // The dialect matters only when the palette is redefined. In other modes the row's dialect is a
  // filler, and the reset string must be empty.
  if (c.mode == ColourMode::kPalette) {
    EXPECT_EQ(static_cast<int>(setup.render.palette_dialect), static_cast<int>(c.dialect));
    EXPECT_EQ(setup.palette_reset, c.dialect == PaletteDialect::kOsc4
                                       ? sequences::kResetPalette
                                       : sequences::kResetLinuxPalette);
  } else {
    EXPECT_EQ(setup.palette_reset, "");
  }
}

// Rows that differ in one input pin down the precedence. With COLORTERM=truecolor, VteRepaints
// still expects kPalette because the VTE version is set, while the unknown emulator gets
// kTrueColour, or kPalette256 without the variable. TERM=screen with the same terminfo gives
// kPalette under tmux but kStandard16 under GNU screen. An explicit choice wins over detection:
// AskedFor256 stays at 256 despite direct-colour terminfo. Clearing on exit is expected where the
// fourth trait is false or the screen session variable is set. Row names become test names, so
// they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalSetupChoice,
    ::testing::Values(
        SetupCase{"XtermRepaints", Env("xterm-256color", nullptr, nullptr, nullptr, "XTerm(379)"),
                  kXterm256, ColourChoice::kAuto, ColourMode::kPalette},
        SetupCase{"VteRepaints",
                  Env("xterm-256color", "truecolor", nullptr, nullptr, nullptr, "7006"), kXterm256,
                  ColourChoice::kAuto, ColourMode::kPalette},
        SetupCase{"LinuxConsoleHasItsOwnSequences", Env("linux"), kLinux, ColourChoice::kPalette,
                  ColourMode::kPalette, PaletteDialect::kLinuxConsole, true},
        SetupCase{"LinuxConsoleNotKnownToRepaint", Env("linux"), kLinux, ColourChoice::kAuto,
                  ColourMode::kStandard16, PaletteDialect::kOsc4, true},
        SetupCase{"TmuxRepaints", Env("tmux-256color", nullptr, nullptr, "/tmp/tmux-0/default,1,0"),
                  kXterm256, ColourChoice::kAuto, ColourMode::kPalette},
        SetupCase{"TmuxCallingItselfScreen", Env("screen", nullptr, nullptr, "/tmp/t,1,0"), kScreen,
                  ColourChoice::kAuto, ColourMode::kPalette},
        // Inside GNU screen the outer xterm's variables leak in; screen passes no OSC 4.
        SetupCase{"ScreenInXtermTrustsScreensTerminfo",
                  Env("screen", "truecolor", "1.pts-0.host", nullptr, "XTerm(379)"), kScreen,
                  ColourChoice::kAuto, ColourMode::kStandard16, PaletteDialect::kOsc4, true},
        SetupCase{"Screen256", Env("screen.xterm-256color", "truecolor", "1.pts-0.host"),
                  kScreen256, ColourChoice::kAuto, ColourMode::kPalette256, PaletteDialect::kOsc4,
                  true},
        SetupCase{"UnknownEmulatorAnnouncingTrueColour", Env("xterm-256color", "truecolor"),
                  kXterm256, ColourChoice::kAuto, ColourMode::kTrueColour},
        SetupCase{"DirectColourInTerminfo", Env("xterm-direct"), kXtermDirect, ColourChoice::kAuto,
                  ColourMode::kTrueColour},
        SetupCase{"UnknownEmulator256", Env("xterm-256color"), kXterm256, ColourChoice::kAuto,
                  ColourMode::kPalette256},
        SetupCase{"NoAlternateScreen", Env("xterm-256color"), kNoAlternateScreen,
                  ColourChoice::kAuto, ColourMode::kPalette256, PaletteDialect::kOsc4, true},
        SetupCase{"AskedForPalette", Env("xterm-256color"), kXterm256, ColourChoice::kPalette,
                  ColourMode::kPalette},
        SetupCase{"AskedFor24Bit", Env("xterm-256color", nullptr, nullptr, nullptr, "XTerm(379)"),
                  kXterm256, ColourChoice::kTrueColour, ColourMode::kTrueColour},
        SetupCase{"AskedFor256", Env("xterm-256color", "truecolor"), kXtermDirect,
                  ColourChoice::k256, ColourMode::kPalette256}),
    [](const auto& test) { return std::string(test.param.name); });

// Both calls differ only in the last argument, so nothing else can account for the change of
// character set.
TEST(TerminalSetup, TheLocaleChoosesTheCharacterSet) {
  EXPECT_EQ(
      ChooseTerminalSetup(ColourChoice::kAuto, Env("xterm"), kXterm256, true).render.character_set,
      CharacterSet::kUtf8);
  EXPECT_EQ(
      ChooseTerminalSetup(ColourChoice::kAuto, Env("xterm"), kXterm256, false).render.character_set,
      CharacterSet::kAscii);
}

TEST(TerminalSetup, ColoursOptionValues) {
  EXPECT_EQ(ParseColourChoice("auto"), ColourChoice::kAuto);
  EXPECT_EQ(ParseColourChoice("palette"), ColourChoice::kPalette);
  EXPECT_EQ(ParseColourChoice("24bit"), ColourChoice::kTrueColour);
  EXPECT_EQ(ParseColourChoice("256"), ColourChoice::k256);
  // Matching is exact: case, a trailing space and the empty string all count. "16" is refused
  // although kStandard16 exists, since that mode is reached only through detection.
  for (const char* wrong : {"", "16", "truecolor", "Palette", "256 "})
    EXPECT_FALSE(ParseColourChoice(wrong).has_value()) << wrong;
}

TEST(TerminalSetup, FewerThanEightColoursIsAProblem) {
  // terminfo reports -1 for a missing number, so that must count as too few. The message has to
  // quote TERM, and an empty string means there is no problem, with 8 as the lowest count shown to
  // pass.
  EXPECT_NE(TooFewColoursProblem("vt100", -1).find("TERM=vt100"), std::string::npos);
  EXPECT_NE(TooFewColoursProblem("xterm-mono", 2), "");
  EXPECT_EQ(TooFewColoursProblem("xterm", 8), "");
}

TEST(TerminalSetup, TheRepaintTableNamesEveryTerminalTried) {
  for (const char* name : {"xterm", "VTE", "GNU screen", "tmux", "Linux console"}) {
    bool found = false;
    // Accumulating with || lets the match sit in any row; additional rows in the table do not fail
    // the test.
    for (const PaletteRepaint& row : kPaletteRepaint) found = found || row.terminal == name;
    EXPECT_TRUE(found) << name;
  }
}

}  // namespace
}  // namespace ansicomic::testing
