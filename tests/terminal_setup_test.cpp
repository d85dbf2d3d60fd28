// The choice of colour mode, character set and exit clean-up from the terminal's identity, its
// answers, terminfo's answers and the --colours option: one table of terminals, and the forced
// modes that a terminal is known to get wrong.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/colour_support.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/terminal_app.h"

namespace ansicomic::testing {
namespace {

using enum TerminalKind;

// These initialisers are positional, so they depend on the field order of TerminfoTraits. The
// fourth flag is the only difference between this and kNoAlternateScreen, and that alone turns
// clear_on_exit from false in UnknownEmulator256 to true in NoAlternateScreen.
constexpr TerminfoTraits kXterm256{true, 256, true, true, false};
// 0x1000000 is 16777216, or 2 to the 24th. AskedFor256 pairs this entry with COLORTERM=truecolor
// to show that an explicit request for 256 colours wins even where both sources offer more.
constexpr TerminfoTraits kXtermDirect{true, 0x1000000, true, true, true};
// This differs from kScreen256 only in the colour count. Under kAuto in GNU screen, 8 leads to
// kStandard16 and 256 leads to kPalette256.
constexpr TerminfoTraits kScreen{true, 8, false, true, false};
constexpr TerminfoTraits kScreen256{true, 256, false, true, false};
constexpr TerminfoTraits kLinux{true, 8, true, false, false};
constexpr TerminfoTraits kNoAlternateScreen{true, 256, true, false, false};

// Leaving out colorterm passes null, for a terminal that sets no COLORTERM. That is the sole
// difference between UnknownEmulator256, which gets 256 colours, and
// UnknownEmulatorAnnouncingTrueColour, which gets 24-bit colour.
TerminalEnvironment Env(const char* term, const char* colorterm = nullptr) {
  return {term, colorterm};
}

// A terminal that answered DA1 and was named, with its palette given or not.
TerminalIdentity Answering(TerminalKind kind, long version = 0) { return {kind, version, true}; }
constexpr TerminalIdentity kSilent{};  // answered nothing, named by nothing
// Named by TERM alone, in a terminal that answered nothing.
TerminalIdentity Claimed(TerminalKind kind) { return {kind, 0, false}; }

// Answers as they stand once the palette question has been put: two primary replies, against the
// single one in first_round below. With given false the entries keep their default, which is how a
// case says that the terminal was asked but did not tell its colours. The same black in each entry
// is enough, because the expected restore string is built from these same answers.
TerminalAnswers PaletteAsked(bool given) {
  TerminalAnswers answers;
  answers.primary_replies = 2;
  answers.palette_asked = true;
  if (given) answers.palette.fill("rgb:0000/0000/0000");
  return answers;
}

// The first seven fields are the input and the expected mode, which each case spells out. The last
// three have defaults for the common outcome and can only be dropped from the end, so a case that
// names a dialect must also write the warning and clear_on_exit before it.
struct SetupCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // characters that GoogleTest accepts there: letters, digits and underscores.
  const char* name;
  ColourChoice choice;
  TerminalIdentity identity;
  TerminalAnswers answers;
  TerminalEnvironment environment;
  TerminfoTraits terminfo;
  ColourMode mode;
  // Empty means that the choice must be made without a warning; the test compares the whole text,
  // so any rewording has to be made here too.
  const char* warning = "";
  bool clear_on_exit = false;
  // Compared only when mode is kPalette; in other cases the value here has no effect.
  PaletteDialect dialect = PaletteDialect::kOsc4;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetupCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

class TerminalSetupChoice : public ::testing::TestWithParam<SetupCase> {};

TEST_P(TerminalSetupChoice, PicksTheModeTheTerminalCanShow) {
  const SetupCase& c = GetParam();
  // The final true selects UTF-8 for every case; the character set has its own test below.
  const TerminalSetup setup =
      ChooseTerminalSetup(c.choice, c.identity, c.answers, c.environment, c.terminfo, true);
  // Compared as integers so that a failure prints readable numbers for the enum values.
  EXPECT_EQ(static_cast<int>(setup.render.colour_mode), static_cast<int>(c.mode));
  EXPECT_EQ(setup.warning, c.warning);
  // Expected straight from terminfo in every case, whatever the terminal's identity or the forced
  // mode.
  EXPECT_EQ(setup.render.back_colour_erase, c.terminfo.back_colour_erase);
  // Both identity and terminfo can decide this. TmuxRepaintsAndResets and Screen256 share
  // kScreen256, yet only GNU screen expects true.
  EXPECT_EQ(setup.clear_on_exit, c.clear_on_exit);
  EXPECT_EQ(setup.render.standard_colours, 16);  // SGR 90-97 even where terminfo says 8
  if (c.mode == ColourMode::kPalette) {
    EXPECT_EQ(static_cast<int>(setup.render.palette_dialect), static_cast<int>(c.dialect));
    // Checks that the choice hands on this case's answers and dialect, by building the expected
    // string with the same function. It covers both palettes that were given and those that were
    // not.
    EXPECT_EQ(setup.palette_restore, PaletteRestore(c.answers, c.dialect));
  } else {
    // Outside palette mode no palette entry is changed, so there must be nothing to put back and
    // no reason to ask for the colours.
    EXPECT_EQ(setup.palette_restore, "");
    EXPECT_FALSE(setup.ask_palette);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalSetupChoice,
    ::testing::Values(
        SetupCase{"XtermRepaints", ColourChoice::kAuto, Answering(kXterm, 379), PaletteAsked(true),
                  Env("xterm"), kXterm256, ColourMode::kPalette},
        SetupCase{"XtermWithoutItsPaletteGivenResetsIt", ColourChoice::kAuto,
                  Answering(kXterm, 379), PaletteAsked(false), Env("xterm"), kXterm256,
                  ColourMode::kPalette},
        // rxvt-unicode gives no entry back on OSC 104: palette mode only with the entries.
        SetupCase{"RxvtUnicodeWithoutItsPalette", ColourChoice::kAuto, Answering(kRxvtUnicode),
                  PaletteAsked(false), Env("rxvt-unicode-256color"), kXterm256,
                  ColourMode::kPalette256},
        SetupCase{"StTakesOneEntryASequence", ColourChoice::kAuto, Answering(kSt),
                  PaletteAsked(true), Env("st-256color"), kXterm256, ColourMode::kPalette,
                  "", false, PaletteDialect::kOsc4EachEntry},
        SetupCase{"StWithoutItsPaletteResetsIt", ColourChoice::kAuto, Answering(kSt),
                  PaletteAsked(false), Env("st-256color"), kXterm256, ColourMode::kPalette,
                  "", false, PaletteDialect::kOsc4EachEntry},
        // mlterm's terminfo says 8 colours and nothing announces 24-bit colour.
        SetupCase{"SilentMltermIn24Bit", ColourChoice::kAuto, Claimed(kMlterm), {},
                  Env("mlterm"), kScreen, ColourMode::kTrueColour},
        SetupCase{"KonsoleIgnoresPaletteChanges", ColourChoice::kAuto, Answering(kKonsole),
                  PaletteAsked(true), Env("xterm-256color", "truecolor"), kXterm256,
                  ColourMode::kTrueColour},
        SetupCase{"LinuxConsoleHasItsOwnSequences", ColourChoice::kPalette,
                  Claimed(kLinuxConsole), {}, Env("linux"), kLinux, ColourMode::kPalette, "",
                  true, PaletteDialect::kLinuxConsole},
        SetupCase{"LinuxConsoleNotKnownToRepaint", ColourChoice::kAuto, Answering(kLinuxConsole),
                  {}, Env("linux"), kLinux, ColourMode::kStandard16, "", true},
        SetupCase{"TmuxRepaintsAndResets", ColourChoice::kAuto, Answering(kTmux, 30300),
                  PaletteAsked(false), Env("tmux-256color"), kScreen256, ColourMode::kPalette},
        // Inside GNU screen the outer terminal's COLORTERM leaks in; screen passes no OSC 4.
        SetupCase{"ScreenTrustsScreensTerminfo", ColourChoice::kAuto,
                  Answering(kGnuScreen, 40900), {}, Env("screen", "truecolor"), kScreen,
                  ColourMode::kStandard16, "", true},
        SetupCase{"Screen256", ColourChoice::kAuto, Answering(kGnuScreen, 40900), {},
                  Env("screen.xterm-256color", "truecolor"), kScreen256, ColourMode::kPalette256,
                  "", true},
        SetupCase{"UnknownEmulatorAnnouncingTrueColour", ColourChoice::kAuto, kSilent, {},
                  Env("xterm-256color", "truecolor"), kXterm256, ColourMode::kTrueColour},
        SetupCase{"DirectColourInTerminfo", ColourChoice::kAuto, kSilent, {}, Env("xterm-direct"),
                  kXtermDirect, ColourMode::kTrueColour},
        SetupCase{"UnknownEmulator256", ColourChoice::kAuto, kSilent, {}, Env("xterm-256color"),
                  kXterm256, ColourMode::kPalette256},
        SetupCase{"NoAlternateScreen", ColourChoice::kAuto, kSilent, {}, Env("xterm-256color"),
                  kNoAlternateScreen, ColourMode::kPalette256, "", true},
        // Forced modes: as asked, unless the terminal is known to get them wrong.
        SetupCase{"AskedForPaletteInASilentTerminal", ColourChoice::kPalette, kSilent, {},
                  Env("xterm-256color"), kXterm256, ColourMode::kPalette, "", false,
                  PaletteDialect::kOsc4EachEntry},
        SetupCase{"AskedForPaletteInKonsole", ColourChoice::kPalette, Answering(kKonsole),
                  PaletteAsked(true), Env("xterm-256color", "truecolor"), kXterm256,
                  ColourMode::kTrueColour,
                  "--colours=palette does not work in Konsole, which ignores palette changes; "
                  "using 24-bit colour instead"},
        SetupCase{"AskedForPaletteInScreen", ColourChoice::kPalette, Answering(kGnuScreen, 40900),
                  {}, Env("screen"), kScreen, ColourMode::kStandard16,
                  "--colours=palette does not work in GNU screen, which drops palette changes; "
                  "using the 16 standard colours instead", true},
        SetupCase{"AskedFor24BitInScreen4", ColourChoice::kTrueColour,
                  Answering(kGnuScreen, 40900), {}, Env("screen.xterm-256color", "truecolor"),
                  kScreen256, ColourMode::kPalette256,
                  "--colours=24bit does not work in GNU screen, which misreads 24-bit colour "
                  "codes before version 5.0; using the 256 colours instead", true},
        SetupCase{"AskedFor24BitInScreen5", ColourChoice::kTrueColour,
                  Answering(kGnuScreen, 50000), {}, Env("screen"), kScreen,
                  ColourMode::kTrueColour, "", true},
        SetupCase{"AskedFor24BitInRxvtUnicode", ColourChoice::kTrueColour,
                  Answering(kRxvtUnicode), {}, Env("rxvt-unicode-256color"), kXterm256,
                  ColourMode::kPalette256,
                  "--colours=24bit does not work in rxvt-unicode, which draws black in 24-bit "
                  "colour as a dark grey; using the 256 colours instead"},
        SetupCase{"AskedFor24Bit", ColourChoice::kTrueColour, Answering(kXterm, 379), {},
                  Env("xterm-256color"), kXterm256, ColourMode::kTrueColour},
        SetupCase{"AskedFor256", ColourChoice::k256, kSilent, {},
                  Env("xterm-256color", "truecolor"), kXtermDirect, ColourMode::kPalette256}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// Palette mode waits for the palette only where the terminal answers and nothing is asked yet.
TEST(TerminalSetup, AsksForThePaletteOnlyOfATerminalThatAnswers) {
  // The state before any palette question: the terminal has replied once and palette_asked keeps
  // its default.
  TerminalAnswers first_round;
  first_round.primary_replies = 1;
  const TerminalEnvironment env = Env("xterm-256color");
  EXPECT_TRUE(ChooseTerminalSetup(ColourChoice::kAuto, Answering(kXterm, 379), first_round, env,
                                  kXterm256, true)
                  .ask_palette);
  // A forced palette mode also asks first, even in a terminal that could not be named, as long as
  // it answers.
  EXPECT_TRUE(ChooseTerminalSetup(ColourChoice::kPalette, Answering(kUnknown), first_round, env,
                                  kXterm256, true)
                  .ask_palette);
  // The same request in a silent terminal must go ahead without asking, since no reply would come.
  EXPECT_FALSE(
      ChooseTerminalSetup(ColourChoice::kPalette, kSilent, {}, env, kXterm256, true).ask_palette);
  // Konsole answers, but kAuto does not pick palette mode there, so its colours would be of no
  // use.
  EXPECT_FALSE(ChooseTerminalSetup(ColourChoice::kAuto, Answering(kKonsole), first_round, env,
                                   kXterm256, true)
                   .ask_palette);
}

// The two calls differ only in the last argument, so the character set cannot come from the
// identity, TERM or terminfo.
TEST(TerminalSetup, TheLocaleChoosesTheCharacterSet) {
  EXPECT_EQ(ChooseTerminalSetup(ColourChoice::kAuto, kSilent, {}, Env("xterm"), kXterm256, true)
                .render.character_set,
            CharacterSet::kUtf8);
  EXPECT_EQ(ChooseTerminalSetup(ColourChoice::kAuto, kSilent, {}, Env("xterm"), kXterm256, false)
                .render.character_set,
            CharacterSet::kAscii);
}

TEST(TerminalSetup, ColoursOptionValues) {
  EXPECT_EQ(ParseColourChoice("auto"), ColourChoice::kAuto);
  EXPECT_EQ(ParseColourChoice("palette"), ColourChoice::kPalette);
  EXPECT_EQ(ParseColourChoice("24bit"), ColourChoice::kTrueColour);
  EXPECT_EQ(ParseColourChoice("256"), ColourChoice::k256);
  // Matching is exact: case counts and a trailing space is not trimmed. "truecolor" is a value of
  // COLORTERM, not of this option, and 16 colours can be a fallback but cannot be requested.
  for (const char* wrong : {"", "16", "truecolor", "Palette", "256 "})
    EXPECT_FALSE(ParseColourChoice(wrong).has_value()) << wrong;
}

// An empty string means there are enough colours. The limit is inclusive: 8 passes, while 2 gives
// a message, as does -1, terminfo's result for a missing number. Only the TERM=vt100 part of the
// text is fixed here, so the rest can be reworded freely.
TEST(TerminalSetup, FewerThanEightColoursIsAProblem) {
  EXPECT_NE(TooFewColoursProblem("vt100", -1).find("TERM=vt100"), std::string::npos);
  EXPECT_NE(TooFewColoursProblem("xterm-mono", 2), "");
  EXPECT_EQ(TooFewColoursProblem("xterm", 8), "");
}

TEST(TerminalSetup, TheColourTableNamesEveryTerminalOnce) {
  // This list is kept by hand: a new TerminalKind must be added here as well, or its row goes
  // unchecked.
  for (TerminalKind kind : {kUnknown, kXterm, kVte, kKitty, kFoot, kWezTerm, kKonsole, kAlacritty,
                            kRxvtUnicode, kSt, kMlterm, kTmux, kGnuScreen, kLinuxConsole}) {
    int rows = 0;
    // Counting instead of stopping at the first match catches both mistakes: a missing row gives 0
    // and a duplicated one gives 2.
    for (const TerminalColours& row : kTerminalColours) rows += row.kind == kind ? 1 : 0;
    EXPECT_EQ(rows, 1) << TerminalName(kind);
    EXPECT_FALSE(ColoursOf(kind).found_out.empty()) << TerminalName(kind);
  }
}

}  // namespace
}  // namespace ansicomic::testing
