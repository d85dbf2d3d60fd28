// The terminal told by its answers: what real terminals answered (tests/terminal_recordings.h),
// read through the key decoder as the start reads them, and who each is and which colours it
// gets; then the same terminals started from another terminal's shell, whose variables they
// inherit, and terminals that answer nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/colour_support.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_identity.h"
#include "terminal_recordings.h"

namespace ansicomic::testing {
namespace {

// Takes the answers as the start does, and counts what would have been keys.
class AnswerTaker final : public KeyEventSink {
 public:
  void OnInput(InputEvent) override { ++keys; }
  void OnReply(const TerminalReply& reply) override { TakeReply(reply, answers); }
  TerminalAnswers answers;
  int keys = 0;
};

// The bytes in reads of `read_size`.
AnswerTaker Take(std::string_view bytes, std::size_t read_size) {
  KeyDecoder decoder;
  AnswerTaker taker;
  for (std::size_t at = 0; at < bytes.size(); at += read_size) {
    const std::string_view read = bytes.substr(at, read_size);
    decoder.Feed({reinterpret_cast<const std::uint8_t*>(read.data()), read.size()}, taker);
  }
  EXPECT_TRUE(decoder.Idle());
  return taker;
}

constexpr TerminfoTraits kXterm8{true, 8, true, true, false};
constexpr TerminfoTraits kXterm256{true, 256, true, true, false};
constexpr TerminfoTraits kTmux256{true, 256, false, true, false};
constexpr TerminfoTraits kScreen{true, 8, false, true, false};

using enum TerminalKind;
using enum ColourMode;

struct IdentityCase {
  const char* name;
  const TerminalRecording* recording;  // null: nothing answered
  TerminalEnvironment environment;
  TerminfoTraits terminfo;
  TerminalKind kind;
  long version;
  int palette_entries;  // given in the answers
  ColourMode mode;      // --colours=auto
  PaletteDialect dialect = PaletteDialect::kOsc4;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

// The variables of a GNOME Terminal's or an xterm's shell, as a terminal started from there
// inherits them along with its own.
TerminalEnvironment FromGnomeTerminal(TerminalEnvironment own) {
  own.vte_version = "7006";
  own.colorterm = own.colorterm != nullptr ? own.colorterm : "truecolor";
  return own;
}
TerminalEnvironment FromXterm(TerminalEnvironment own) {
  own.xterm_version = "XTerm(379)";
  return own;
}

// Konsole's answers without XTVERSION, as Konsoles before it had it answer.
constexpr TerminalRecording kKonsoleWithoutVersion = {
    "Konsole without XTVERSION",
    "\x1b[>1;115;0c"
    "\x1b[?62;1;4c",
    {"xterm-256color", "truecolor", nullptr, nullptr, nullptr, nullptr, "211201"}};

const IdentityCase kCases[] = {
    // As each terminal starts from a clean environment.
    {"Xterm", &kXtermRecording, kXtermRecording.environment, kXterm8, kXterm, 379, 16, kPalette},
    {"Tmux", &kTmuxRecording, kTmuxRecording.environment, kTmux256, kTmux, 30300, 0, kPalette},
    {"GnuScreen", &kScreenRecording, kScreenRecording.environment, kScreen, kGnuScreen, 40900, 0,
     kStandard16},
    {"RxvtUnicode", &kRxvtRecording, kRxvtRecording.environment, kXterm256, kRxvtUnicode, 0, 16,
     kPalette},
    {"St", &kStRecording, kStRecording.environment, kXterm256, kSt, 0, 16, kPalette,
     PaletteDialect::kOsc4EachEntry},
    {"Mlterm", &kMltermRecording, kMltermRecording.environment, kXterm8, kMlterm, 0, 16, kPalette},
    {"Kitty", &kKittyRecording, kKittyRecording.environment, kTmux256, kKitty, 2605, 16, kPalette},
    {"Alacritty", &kAlacrittyRecording, kAlacrittyRecording.environment, kXterm256, kAlacritty, 0,
     16, kPalette},
    {"Konsole", &kKonsoleRecording, kKonsoleRecording.environment, kXterm256, kKonsole, 221203, 16,
     kTrueColour},
    {"Xfce4Terminal", &kXfce4TerminalRecording, kXfce4TerminalRecording.environment, kXterm256,
     kVte, 7006, 16, kPalette},
    {"GnomeTerminal", &kGnomeTerminalRecording, kGnomeTerminalRecording.environment, kXterm256,
     kVte, 7006, 16, kPalette},
    // Started from another terminal's shell: its variables do not name them.
    {"RxvtUnicodeFromGnomeTerminal", &kRxvtRecording, FromGnomeTerminal(kRxvtRecording.environment),
     kXterm256, kRxvtUnicode, 0, 16, kPalette},
    {"StFromGnomeTerminal", &kStRecording, FromGnomeTerminal(kStRecording.environment), kXterm256,
     kSt, 0, 16, kPalette, PaletteDialect::kOsc4EachEntry},
    {"KonsoleFromXterm", &kKonsoleRecording, FromXterm(kKonsoleRecording.environment), kXterm256,
     kKonsole, 221203, 16, kTrueColour},
    {"KonsoleWithoutXtversionFromXterm", &kKonsoleWithoutVersion,
     FromXterm(kKonsoleWithoutVersion.environment), kXterm256, kKonsole, 211201, 0, kTrueColour},
    {"MltermFromXterm", &kMltermRecording, FromXterm(kMltermRecording.environment), kXterm8,
     kMlterm, 0, 16, kPalette},
    {"GnomeTerminalFromXterm", &kGnomeTerminalRecording,
     FromXterm(kGnomeTerminalRecording.environment), kXterm256, kVte, 7006, 16, kPalette},
    {"XtermFromGnomeTerminal", &kXtermRecording, FromGnomeTerminal(kXtermRecording.environment),
     kXterm8, kXterm, 379, 16, kPalette},
    // Nothing answered: the environment may name the terminal, but brings no palette mode.
    {"SilentWithVteVariableAndAnotherTerm",
     nullptr,
     {"rxvt-unicode-256color", nullptr, nullptr, nullptr, nullptr, "7006"},
     kXterm256,
     kRxvtUnicode,
     0,
     0,
     kPalette256},
    {"SilentWithXtermVariableAndAnotherTerm",
     nullptr,
     {"st-256color", nullptr, nullptr, nullptr, "XTerm(379)"},
     kXterm256,
     kSt,
     0,
     0,
     kTrueColour},
    {"SilentXterm",
     nullptr,
     {"xterm-256color", nullptr, nullptr, nullptr, "XTerm(379)"},
     kXterm256,
     kXterm,
     379,
     0,
     kTrueColour},
};

class TerminalIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(TerminalIdentityTest, TheAnswersNameTheTerminalAndItsColours) {
  const IdentityCase& c = GetParam();
  const std::string_view bytes = c.recording != nullptr ? c.recording->answers : "";
  AnswerTaker taker = Take(bytes, bytes.size() + 1);
  EXPECT_EQ(taker.keys, 0) << "an answer was taken for a key";
  // Read as it came, in reads of any size, the answers are the same.
  for (std::size_t read_size : {1, 3, 7, 64}) {
    const AnswerTaker split = Take(bytes, read_size);
    EXPECT_EQ(split.keys, 0) << read_size;
    EXPECT_EQ(split.answers.version, taker.answers.version) << read_size;
    EXPECT_EQ(split.answers.secondary_parameters, taker.answers.secondary_parameters);
    EXPECT_EQ(split.answers.palette, taker.answers.palette) << read_size;
    EXPECT_EQ(split.answers.primary_replies, taker.answers.primary_replies) << read_size;
  }
  TerminalAnswers answers = taker.answers;
  EXPECT_EQ(answers.primary_replies, c.recording != nullptr ? 1 : 0);
  EXPECT_EQ(answers.PaletteEntriesAnswered(), c.palette_entries);

  const TerminalIdentity identity = IdentifyTerminal(answers, c.environment);
  EXPECT_EQ(TerminalName(identity.kind), TerminalName(c.kind));
  EXPECT_EQ(identity.version, c.version);

  // First without the palette's round, as the start chooses before it asks for the palette.
  TerminalAnswers first_round = answers;
  first_round.palette = {};
  const TerminalSetup before = ChooseTerminalSetup(ColourChoice::kAuto, identity, first_round,
                                                   c.environment, c.terminfo, true);
  EXPECT_EQ(before.ask_palette, c.mode == kPalette);
  answers.palette_asked = true;
  const TerminalSetup setup =
      ChooseTerminalSetup(ColourChoice::kAuto, identity, answers, c.environment, c.terminfo, true);
  EXPECT_EQ(static_cast<int>(setup.render.colour_mode), static_cast<int>(c.mode));
  EXPECT_FALSE(setup.ask_palette);
  EXPECT_EQ(setup.warning, "");
  if (c.mode == kPalette) {
    EXPECT_EQ(static_cast<int>(setup.render.palette_dialect), static_cast<int>(c.dialect));
    EXPECT_EQ(setup.palette_restore, PaletteRestore(answers, c.dialect));
  }
}

INSTANTIATE_TEST_SUITE_P(Recordings, TerminalIdentityTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// What xterm gave is what palette mode gives back, entry for entry, each in a sequence of its
// own, and no reset that would throw away a palette the user had set.
TEST(PaletteRestore, GivesBackExactlyTheEntriesTheTerminalGave) {
  const TerminalAnswers answers = Take(kXtermRecording.answers, 64).answers;
  std::string expected;
  for (const std::string_view entry :
       {"0;rgb:0000/0000/0000", "1;rgb:cdcd/0000/0000", "2;rgb:0000/cdcd/0000",
        "3;rgb:cdcd/cdcd/0000", "4;rgb:0000/0000/eeee", "5;rgb:cdcd/0000/cdcd",
        "6;rgb:0000/cdcd/cdcd", "7;rgb:e5e5/e5e5/e5e5", "8;rgb:7f7f/7f7f/7f7f",
        "9;rgb:ffff/0000/0000", "10;rgb:0000/ffff/0000", "11;rgb:ffff/ffff/0000",
        "12;rgb:5c5c/5c5c/ffff", "13;rgb:ffff/0000/ffff", "14;rgb:0000/ffff/ffff",
        "15;rgb:ffff/ffff/ffff"})
    expected += "\x1b]4;" + std::string(entry) + "\x1b\\";
  EXPECT_EQ(PaletteRestore(answers, PaletteDialect::kOsc4), expected);
}

TEST(PaletteRestore, ResetsWhatWasNotGiven) {
  TerminalAnswers none;
  EXPECT_EQ(PaletteRestore(none, PaletteDialect::kOsc4),
            "\x1b]104;0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15\x1b\\\x1b]104\x1b\\");
  TerminalAnswers some;
  some.palette[3] = "rgb:aa/55/00";
  EXPECT_EQ(PaletteRestore(some, PaletteDialect::kOsc4EachEntry),
            "\x1b]104;0;1;2;4;5;6;7;8;9;10;11;12;13;14;15\x1b\\\x1b]104\x1b\\"
            "\x1b]4;3;rgb:aa/55/00\x1b\\");
  EXPECT_EQ(PaletteRestore(some, PaletteDialect::kLinuxConsole), "\x1b]R");
}

// rxvt-unicode ends its answers with ESC alone when the query ended with ST: each still counts,
// and the ESC of the next answer is not taken for the Esc key.
TEST(TerminalAnswers, RxvtUnicodeAnswersEndedByEscAloneCount) {
  for (std::size_t read_size : {1, 5, 1000}) {
    const AnswerTaker taker = Take(kRxvtAnswersToSt, read_size);
    EXPECT_EQ(taker.keys, 0) << read_size;
    EXPECT_EQ(taker.answers.PaletteEntriesAnswered(), 16) << read_size;
    EXPECT_EQ(taker.answers.palette[8], "rgb:4d4d/4d4d/4d4d");
    EXPECT_EQ(taker.answers.primary_replies, 1);
  }
}

// Palette entries go back to the terminal as they came, so only colours of OSC 4's own form are
// kept: nothing that could carry another sequence or text.
TEST(TerminalAnswers, KeepsOnlyPaletteColoursThatCanGoBackAsTheyCame) {
  const AnswerTaker taker = Take(
      "\x1b]4;1;rgb:12345/0/0\x07"             // five digits
      "\x1b]4;2;rgb:ff/ff\x07"                 // two components
      "\x1b]4;3;#ff0000\x07"                   // not rgb:
      "\x1b]4;4;rgb:ff/ff/ff;5;rgb:0/0/0\x07"  // two at once: not a form that answers give
      "\x1b]4;16;rgb:ff/ff/ff\x07"             // not an entry that was asked for
      "\x1b]4;6;rgb:f/e/d\x07"                 // one digit each: kept
      "\x1b]10;rgb:ff/ff/ff\x07"               // another colour
      "\x1bP>|Bad\x1b[m\x1b\\"                 // a name with ESC in it breaks off
      "\x1b[?1;2c",
      7);
  TerminalAnswers expected;
  expected.palette[6] = "rgb:f/e/d";
  EXPECT_EQ(taker.answers.palette, expected.palette);
  EXPECT_EQ(taker.answers.version, "");
  EXPECT_EQ(taker.answers.primary_replies, 1);
}

// Versions as the identities compare them.
TEST(TerminalIdentity, NamesVersionsByTheirParts) {
  TerminalAnswers answers;
  answers.primary_replies = 1;
  for (const auto& [text, kind, version] :
       {std::tuple{"XTerm(390)", kXterm, 390L}, std::tuple{"kitty(0.35.2)", kKitty, 3502L},
        std::tuple{"foot(1.16.2)", kFoot, 11602L},
        std::tuple{"WezTerm 20240203-110809-5046fc22", kWezTerm, 20240203L},
        std::tuple{"VTE(7600)", kVte, 7600L}, std::tuple{"Konsole 23.08.1", kKonsole, 230801L},
        std::tuple{"Something 1.0", kUnknown, 0L}}) {
    answers.version = text;
    const TerminalIdentity identity = IdentifyTerminal(answers, {"xterm-256color"});
    EXPECT_EQ(TerminalName(identity.kind), TerminalName(kind)) << text;
    EXPECT_EQ(identity.version, version) << text;
  }
}

// An xterm variable meets an answer that xterm would not give: it was inherited.
TEST(TerminalIdentity, AnAnswerContradictsAnInheritedVariable) {
  const TerminalEnvironment xterm{"xterm-256color", nullptr, nullptr, nullptr, "XTerm(379)"};
  TerminalAnswers answers;
  answers.primary_replies = 1;
  answers.secondary = true;
  answers.secondary_parameters = {0, 1700, 1};  // Alacritty's DA2, with TERM=xterm-256color
  EXPECT_EQ(IdentifyTerminal(answers, xterm).kind, kUnknown);
  answers.secondary_parameters = {41, 379, 0};  // xterm's, but no XTVERSION, which 379 gives
  EXPECT_EQ(IdentifyTerminal(answers, xterm).kind, kUnknown);
  const TerminalEnvironment old_xterm{"xterm", nullptr, nullptr, nullptr, "XTerm(330)"};
  answers.secondary_parameters = {41, 330, 0};  // before XTVERSION: the variable counts
  EXPECT_EQ(IdentifyTerminal(answers, old_xterm).kind, kXterm);
  const TerminalEnvironment vte{"xterm-256color", nullptr, nullptr, nullptr, nullptr, "7006"};
  answers.secondary_parameters = {1, 115, 0};  // not VTE's 65;7006;1
  EXPECT_EQ(IdentifyTerminal(answers, vte).kind, kUnknown);
}

}  // namespace
}  // namespace ansicomic::testing
