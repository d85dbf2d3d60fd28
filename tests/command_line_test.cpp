// The command line that every program reads: the rules that all four share, through each
// program's own reader; the usage lines and the help that their tables make; and the kinds of
// value an option can take.
#include "apps/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/dump_arguments.h"
#include "apps/player_arguments.h"
#include "apps/record_arguments.h"
#include "apps/window_arguments.h"

namespace ansicomic::testing {
namespace {

// The four usage lines are spelled out here instead of being built with UsageLine, so the tests
// compare the programs' tables with an independent text. Usage hands them to both parameterised
// suites: after a mistake they are the second line of the error, and in the help test they are the
// first line and also the source of the expected option names. A changed option table needs the
// same change here.
const std::string kPlayerUsage =
    "usage: ansicomic [--colours=auto|palette|24bit|256] [--help] [--version]";
const std::string kWindowUsage = "usage: ansicomic-window [--help] [--version]";
const std::string kRecordUsage =
    "usage: ansicomic-record [--out FILE] [--png DIR] [--gif FILE] [--video FILE] "
    "[--captions FILE] [--key-delay MS] [--scene N] [--aspect=4:3|raw] [--gif-once] [--help] "
    "[--version]";
// The modes are alternatives separated by "|", so nothing but --at stands in brackets on its own.
// --page occurs twice, which is why the help test drops repeated names when it collects options
// from this line.
const std::string kDumpUsage =
    "usage: ansicomic-dump [--at X,Y] < bytes | --page NAME [--page NAME ...] | --show | "
    "--transcript | --check DIR | --help | --version";

// One of the four programs: its reader, and what a run of it read, written out so that a case
// can say it in one string.
enum class Program { kPlayer, kWindow, kRecord, kDump };

// Read fills both parts whatever the verdict is. On a mistake the second part holds whatever the
// reader had left in the arguments, and SharedRules does not look at it then.
struct Reading {
  CommandLineVerdict verdict;
  std::string read;  // what a run read, "" for none of it
};

// The separator depends on the text so far being empty, so an empty part in the middle would leave
// a double space. Read passes only parts that have something in them: "a", "b" gives "a b", and no
// parts at all give "".
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

// An option that was not given yields "", while one set to an empty string would yield "out=", so
// the two cannot be confused in an expected value.
std::string Shown(const char* name, const std::optional<std::string>& value) {
  return value ? std::string(name) + "=" + *value : "";
}

// Runs one program's reader on the given words and renders the result in a fixed order, not the
// order typed. The vector is taken by value because it is changed here, and it holds exactly argc
// pointers with no null pointer after them, so a reader has to go by argc.
Reading Read(Program program, std::vector<const char*> args) {
  // Readers expect the program's name in the first place. The word is deliberately none of the
  // real names: the messages compared later start with Name(program), so they cannot have been
  // taken from here.
  args.insert(args.begin(), "program");
  const int argc = static_cast<int>(args.size());
  switch (program) {
    case Program::kPlayer: {
      ColourChoice colours = ColourChoice::kAuto;
      CommandLineVerdict verdict = ReadPlayerCommandLine(argc, args.data(), colours);
      // Indexed by the enumerator's numeric value, so this order has to match the order of
      // ColourChoice. Inserting a value there without a word here would shift the names or read
      // past the array.
      const char* names[] = {"auto", "palette", "24bit", "256"};
      return {verdict, std::string("colours=") + names[static_cast<int>(colours)]};
    }
    // There is no argument structure to render, so a case for this program expects "" as what was
    // read.
    case Program::kWindow: return {ReadWindowCommandLine(argc, args.data()), ""};
    case Program::kRecord: {
      RecordArguments a;
      CommandLineVerdict verdict = ReadRecordCommandLine(argc, args.data(), a);
      std::vector<std::string> parts;
      // The order of this list is the order that expected strings must use. The numbers are
      // optional, so a given zero still shows: --key-delay=0 becomes "key-delay=0". A setting that
      // is not listed here leaves no trace in a case's result.
      for (const std::string& part :
           {Shown("out", a.out), Shown("png", a.png_folder), Shown("gif", a.gif),
            Shown("video", a.video), Shown("captions", a.captions),
            a.key_delay_ms ? "key-delay=" + std::to_string(*a.key_delay_ms) : "",
            a.scene ? "scene=" + std::to_string(*a.scene) : ""})
        if (!part.empty()) parts.push_back(part);
      return {verdict, Join(parts)};
    }
    case Program::kDump: {
      DumpArguments a;
      CommandLineVerdict verdict = ReadDumpCommandLine(argc, args.data(), a);
      std::vector<std::string> parts;
      // The position is shown only when the flag says it was given; x and y alone could not tell.
      // For --at=3,2 this makes "at=3,2".
      if (a.at_given) parts.push_back("at=" + std::to_string(a.x) + "," + std::to_string(a.y));
      // Pages keep their order and their repeats, which is what DumpPagesInOrder relies on: b, a,
      // b gives "page=b page=a page=b".
      for (const std::string& page : a.pages) parts.push_back("page=" + page);
      if (a.show) parts.emplace_back("show");
      if (a.transcript) parts.emplace_back("transcript");
      if (a.check_folder) parts.push_back("check=" + *a.check_folder);
      return {verdict, Join(parts)};
    }
  }
  // Each enumerator returns inside the switch, so this is reached only for a value outside the
  // enumeration. Leaving out a default label lets a compiler warn when a new program is not
  // handled.
  return {};
}

// The expected names, used as the prefix of error messages, in the version line, as the verdict's
// program field and, with dashes replaced, as test names.
const char* Name(Program program) {
  switch (program) {
    case Program::kPlayer: return "ansicomic";
    case Program::kWindow: return "ansicomic-window";
    case Program::kRecord: return "ansicomic-record";
    case Program::kDump: return "ansicomic-dump";
  }
  return "";
}

const std::string& Usage(Program program) {
  switch (program) {
    case Program::kPlayer: return kPlayerUsage;
    case Program::kWindow: return kWindowUsage;
    case Program::kRecord: return kRecordUsage;
    case Program::kDump: return kDumpUsage;
  }
  // The function returns a reference, so even this fallback must name a string that outlives the
  // call; a temporary "" would dangle.
  return kPlayerUsage;
}

// A command line that runs (`read` is what it read) or is a mistake (`mistake` is the line
// before the usage line, without the program's name).
struct Case {
  // Becomes the last part of the GoogleTest name, so it must be unique within the table and made
  // of letters, digits or underscores.
  const char* name;
  Program program;
  std::vector<const char*> args;
  // Compared only when the case is expected to run; cases with a mistake put "" here to reach the
  // next field.
  std::string read;
  // Empty means that the command line runs. The default initialiser lets such cases leave the
  // field out.
  std::string mistake{};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Failures and test listings then show the case's name instead of a dump of the structure's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SharedRules : public ::testing::TestWithParam<Case> {};

// One body serves both kinds of case, chosen by whether a mistake is expected. Standard output
// must stay empty in both, since neither running nor failing prints there. The error is compared
// whole, so a second complaint or a lost newline fails: --show twice must give "ansicomic-dump:
// --show is given twice", then the usage line.
TEST_P(SharedRules, ComeToTheSameVerdictInEveryProgram) {
  const Case& c = GetParam();
  const Reading reading = Read(c.program, c.args);
  EXPECT_EQ(reading.verdict.out, "");
  if (c.mistake.empty()) {
    EXPECT_TRUE(reading.verdict.run) << reading.verdict.err;
    EXPECT_EQ(reading.verdict.err, "");
    EXPECT_EQ(reading.read, c.read);
  } else {
    EXPECT_FALSE(reading.verdict.run);
    EXPECT_EQ(reading.verdict.exit_code, 2);
    EXPECT_EQ(reading.verdict.err,
              std::string(Name(c.program)) + ": " + c.mistake + "\n" + Usage(c.program) + "\n");
  }
}

constexpr Program kPlayer = Program::kPlayer;
constexpr Program kWindow = Program::kWindow;
constexpr Program kRecord = Program::kRecord;
constexpr Program kDump = Program::kDump;
// Only the start of the message: a case appends what was refused, such as "81,1" or "an empty
// value".
const std::string kPosition =
    "--at takes a column from 1 to 80 and a row from 1 to 25 as X,Y, not ";
const std::string kOneMode =
    "only one of --at, --page, --show, --transcript and --check may be given";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedRules,
    ::testing::Values(
        // A value as the next word or after '=', in every program that takes one.
        Case{"PlayerValueAsNextWord", kPlayer, {"--colours", "24bit"}, "colours=24bit"},
        Case{"PlayerValueAfterEquals", kPlayer, {"--colours=palette"}, "colours=palette"},
        Case{"PlayerEveryWord", kPlayer, {"--colours=256"}, "colours=256"},
        Case{"PlayerDefault", kPlayer, {}, "colours=auto"},
        Case{"RecordValueAsNextWord", kRecord, {"--out", "a.cast", "--scene", "2"},
             "out=a.cast scene=2"},
        Case{"RecordValueAfterEquals", kRecord, {"--gif=a.gif", "--key-delay=0"},
             "gif=a.gif key-delay=0"},
        Case{"DumpPositionAsNextWord", kDump, {"--at", "80,25"}, "at=80,25"},
        Case{"DumpPositionAfterEquals", kDump, {"--at=3,2"}, "at=3,2"},
        Case{"DumpFolderAsNextWord", kDump, {"--check", "art"}, "check=art"},
        Case{"DumpFolderAfterEquals", kDump, {"--check=art"}, "check=art"},
        Case{"DumpFlag", kDump, {"--transcript"}, "transcript"},
        // A value as the next word is taken as it is, even when it looks like an option.
        Case{"NextWordLikeAnOption", kRecord, {"--out", "--png"}, "out=--png"},
        Case{"NextWordLikeAnUnusableOption", kPlayer, {"--colours", "--help"}, "",
             "--colours takes auto, palette, 24bit or 256, not --help"},

        // Each option once, in every program; only the dump's --page again.
        Case{"PlayerTwice", kPlayer, {"--colours=auto", "--colours", "256"}, "",
             "--colours is given twice"},
        Case{"RecordTwice", kRecord, {"--out", "a", "--out=a"}, "", "--out is given twice"},
        Case{"RecordNumberTwice", kRecord, {"--scene=1", "--scene", "1"}, "",
             "--scene is given twice"},
        Case{"DumpFlagTwice", kDump, {"--show", "--show"}, "", "--show is given twice"},
        Case{"DumpPositionTwice", kDump, {"--at", "1,1", "--at=1,1"}, "", "--at is given twice"},
        Case{"DumpFolderTwice", kDump, {"--check=a", "--check", "b"}, "", "--check is given twice"},
        Case{"DumpPagesInOrder", kDump, {"--page", "b", "--page=a", "--page", "b"},
             "page=b page=a page=b"},
        Case{"TwiceIsFoundBeforeAnUnusableValue", kRecord, {"--scene", "1", "--scene", "x"}, "",
             "--scene is given twice"},

        // A missing value.
        Case{"PlayerMissingValue", kPlayer, {"--colours"}, "", "--colours needs a value"},
        Case{"RecordMissingValue", kRecord, {"--scene"}, "", "--scene needs a value"},
        Case{"DumpMissingPosition", kDump, {"--at"}, "", "--at needs a value"},
        Case{"DumpMissingPage", kDump, {"--page", "a", "--page"}, "", "--page needs a value"},

        // An empty value is never one, after '=' or as the next word.
        Case{"PlayerEmptyValue", kPlayer, {"--colours="}, "",
             "--colours takes auto, palette, 24bit or 256, not an empty value"},
        Case{"RecordEmptyFile", kRecord, {"--out="}, "",
             "--out takes a file name or -, not an empty value"},
        Case{"RecordEmptyNumber", kRecord, {"--key-delay", ""}, "",
             "--key-delay takes a number of milliseconds from 0 to 60000, not an empty value"},
        Case{"DumpEmptyPosition", kDump, {"--at="}, "", kPosition + "an empty value"},
        Case{"DumpEmptyPage", kDump, {"--page="}, "", "--page takes a page name, not an empty value"},
        Case{"DumpEmptyFolder", kDump, {"--check", ""}, "",
             "--check takes a folder name, not an empty value"},
        Case{"FlagWithEmptyValue", kDump, {"--show="}, "", "--show takes no value"},

        // Values that are not the option's.
        Case{"PlayerWordNotInTheList", kPlayer, {"--colours=Auto"}, "",
             "--colours takes auto, palette, 24bit or 256, not Auto"},
        Case{"RecordNumberOutOfRange", kRecord, {"--scene=100"}, "",
             "--scene takes a scene number from 1 to 99, not 100"},
        Case{"DumpPositionOffTheScreen", kDump, {"--at", "81,1"}, "", kPosition + "81,1"},
        Case{"FlagWithAValue", kDump, {"--transcript=yes"}, "", "--transcript takes no value"},
        Case{"HelpWithAValue", kRecord, {"--help=me"}, "", "--help takes no value"},
        Case{"VersionWithAValue", kWindow, {"--version="}, "", "--version takes no value"},

        // What is none of the options.
        Case{"PlayerUnknown", kPlayer, {"--bogus"}, "", "unknown option --bogus"},
        Case{"WindowUnknown", kWindow, {"--colours=auto"}, "", "unknown option --colours"},
        Case{"RecordUnknown", kRecord, {"--out-file=x"}, "", "unknown option --out-file"},
        Case{"DumpUnknown", kDump, {"--pages", "a"}, "", "unknown option --pages"},
        Case{"APrefixIsNotEnough", kRecord, {"--vid", "a.mp4"}, "", "unknown option --vid"},
        Case{"ShortOption", kDump, {"-h"}, "", "unknown option -h"},
        Case{"SingleDash", kPlayer, {"-colours=auto"}, "", "unknown option -colours"},
        Case{"AFileName", kPlayer, {"story.ans"}, "", "unexpected argument story.ans"},
        Case{"ADashAlone", kRecord, {"-"}, "", "unexpected argument -"},
        Case{"AnEmptyArgument", kWindow, {""}, "", "unexpected empty argument"},
        Case{"TheFirstMistakeDecides", kRecord, {"--scene", "1", "--bogus", "--scene", "x"}, "",
             "unknown option --bogus"},
        Case{"WhatWasTypedCannotSteerTheTerminal", kPlayer, {"--colours=\x1b[2J\nx\x7f"}, "",
             "--colours takes auto, palette, 24bit or 256, not ?[2J?x?"},

        // "--" ends the options, and none of the programs takes anything after it.
        Case{"EndOfOptionsAlone", kWindow, {"--"}, ""},
        Case{"EndOfOptionsLast", kPlayer, {"--colours", "256", "--"}, "colours=256"},
        Case{"AnOptionAfterTheEnd", kDump, {"--", "--show"}, "", "unexpected argument --show"},
        Case{"HelpAfterTheEnd", kRecord, {"--", "--help"}, "", "unexpected argument --help"},
        Case{"EmptyAfterTheEnd", kDump, {"--", ""}, "", "unexpected empty argument"},
        Case{"EndOfOptionsAsAValue", kRecord, {"--out", "--"}, "out=--"},

        // Each program's own rule across its options, once the table has been read.
        Case{"DumpOneModeAtATime", kDump, {"--show", "--at", "1,1"}, "", kOneMode},
        Case{"DumpPagesAndAFolder", kDump, {"--page", "a", "--check=art"}, "", kOneMode},
        Case{"DumpAMistakeBeforeTwoModes", kDump, {"--show", "--at=1,1", "--bogus"}, "",
             "unknown option --bogus"},
        Case{"RecordToStandardOutputWithNoFile", kRecord, {"--key-delay", "500"},
             "out=- key-delay=500"},
        Case{"RecordNoStandardOutputWithAFile", kRecord, {"--captions", "a.vtt"},
             "captions=a.vtt"}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

class EveryProgram : public ::testing::TestWithParam<Program> {};

// Checks both orders of a mistake and --help, because whichever comes first decides. It then cuts
// the option names out of the help list and out of the usage line and compares the two, so an
// option missing from either, or in a different place, is noticed.
TEST_P(EveryProgram, HelpIsTheUsageLineTheSummaryAndEveryOption) {
  const Reading reading = Read(GetParam(), {"--bogus", "--help"});
  EXPECT_EQ(reading.verdict.err, std::string(Name(GetParam())) + ": unknown option --bogus\n" +
                                     Usage(GetParam()) + "\n");
  const CommandLineVerdict help = Read(GetParam(), {"--help", "--bogus"}).verdict;
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  // An ASSERT, because the cutting below makes sense only for a text that begins with the usage
  // line.
  ASSERT_EQ(help.out.substr(0, Usage(GetParam()).size() + 1), Usage(GetParam()) + "\n");
  // Every option of the usage line starts a line of its own, after the summary.
  std::vector<std::string> listed;
  // The first blank line ends the summary, so the list starts two characters after it is found.
  const std::string list = help.out.substr(help.out.find("\n\n") + 2);
  // Each pass takes one line, skips the indent of two and stops at a space or "=". For "
  // --colours=auto" the stop is at 11, so 11 - 0 - 2 = 9 characters give "--colours". A last line
  // without its newline would not be counted.
  for (std::size_t from = 0, end; (end = list.find('\n', from)) != std::string::npos;
       from = end + 1)
    listed.push_back(list.substr(from + 2, list.find_first_of(" =", from + 2) - from - 2));
  std::vector<std::string> used;
  const std::string& usage = Usage(GetParam());
  // A name ends at a space, "=" or "]". When it is the last thing on the line, as --version is for
  // the dump, nothing is found and the huge count makes substr run to the end. Starting again at +
  // 2 steps over the dashes just matched.
  for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    const std::string option = usage.substr(at, usage.find_first_of(" =]", at) - at);
    if (std::find(used.begin(), used.end(), option) == used.end()) used.push_back(option);
  }
  EXPECT_EQ(listed, used) << help.out;
}

// The macro has to be a string literal, since it is joined with its neighbours at compile time.
TEST_P(EveryProgram, VersionIsTheNameAndTheProjectVersion) {
  const CommandLineVerdict version = Read(GetParam(), {"--version"}).verdict;
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, std::string(Name(GetParam())) + " " ANSICOMIC_PROJECT_VERSION "\n");
  EXPECT_EQ(version.program, Name(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram,
                         ::testing::Values(kPlayer, kWindow, kRecord, kDump), [](const auto& test) {
                           // GoogleTest allows no dashes in a test name, so "ansicomic-dump"
                           // becomes "ansicomic_dump".
                           std::string name = Name(test.param);
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// The kinds of value, on a table of the test's own.
struct Sample {
  // The options at the end are made from these fields and write into them, so the fields are
  // declared first: members are initialised in order of declaration. A copied Sample would have
  // options that still fill the original's fields.
  std::optional<std::string> name;
  std::vector<std::string> tags;
  // Deliberately narrower than the limit of 1000 in its option, so that the tests can see the
  // range cut down to what the type holds.
  std::optional<std::uint8_t> level;
  int colour = 0;
  bool quiet = false;
  std::vector<CommandLineOption> options{
      {"--name", Text("NAME", "a name", name), "the name"},
      {"--tag", Text("TAG", "a tag", tags), "a tag; again for another", Times::kRepeatable},
      {"--level", Number("N", "a level", 0, 1000, level), "the level"},
      {"--colour", OneOf<int>({{"red", 1}, {"green", 2}, {"blue", 3}}, colour), "the colour"},
      {"--quiet", Flag(quiet), "say nothing"},
  };
};

// The same table in both layouts. A repeatable option reads "[--tag TAG]..." as a setting but
// "--tag TAG [--tag TAG ...]" as a mode, and the input text follows the first mode only. --help
// and --version appear without being in the table, even when it is empty.
TEST(CommandLine, UsageLinesLayOutSettingsAndModes) {
  Sample sample;
  EXPECT_EQ(UsageLine({"tool", ""}, sample.options),
            "usage: tool [--name NAME] [--tag TAG]... [--level N] [--colour=red|green|blue] "
            "[--quiet] [--help] [--version]");
  EXPECT_EQ(UsageLine({"tool", "", OptionLayout::kModes, "< input"}, sample.options),
            "usage: tool [--name NAME] < input | --tag TAG [--tag TAG ...] | --level N | "
            "--colour=red|green|blue | --quiet | --help | --version");
  EXPECT_EQ(UsageLine({"tool", ""}, {}), "usage: tool [--help] [--version]");
}

// The table allows up to 1000 but the field is a std::uint8_t, so 256 must be refused, with 255
// named as the limit, instead of wrapping to 0. A refused value leaves the field unset.
TEST(CommandLine, ANumberIsRefusedWithTheRangeItsPlaceCanHold) {
  Sample sample;
  const std::vector<const char*> args = {"tool", "--level", "256"};
  const CommandLineVerdict verdict =
      ReadCommandLine({"tool", ""}, sample.options, static_cast<int>(args.size()), args.data());
  EXPECT_EQ(verdict.err.substr(0, verdict.err.find('\n')),
            "tool: --level takes a level from 0 to 255, not 256");
  EXPECT_FALSE(sample.level.has_value());

  // The other side of the boundary: 255 is still accepted. The same run shows that a word is
  // stored as its paired number, blue as 3, and that a flag sets its bool.
  const std::vector<const char*> most = {"tool", "--level=255", "--colour", "blue", "--quiet"};
  EXPECT_TRUE(
      ReadCommandLine({"tool", ""}, sample.options, static_cast<int>(most.size()), most.data())
          .run);
  EXPECT_EQ(sample.level, 255);
  EXPECT_EQ(sample.colour, 3);
  EXPECT_TRUE(sample.quiet);
}

// The longest option sets the column for all of them. "--colour-mode=auto|palette|24bit|256" has
// 36 characters, so with the indent of two and a gap of two each description starts after 40.
TEST(CommandLine, HelpListsEveryOptionUnderTheUsageLineInOneColumn) {
  Sample sample;
  ColourChoice mode = ColourChoice::kAuto;
  // Appended after the table's own options, yet --help and --version still come last in the list.
  sample.options.push_back(
      {"--colour-mode", OneOf(kColourChoiceWords, mode), "pushes the column out"});
  EXPECT_EQ(HelpText({"tool", "Does a sample thing."}, sample.options),
            UsageLine({"tool", ""}, sample.options) +
                "\n"
                "Does a sample thing.\n\n"
                "  --name NAME                           the name\n"
                "  --tag TAG                             a tag; again for another\n"
                "  --level N                             the level\n"
                "  --colour=red|green|blue               the colour\n"
                "  --quiet                               say nothing\n"
                "  --colour-mode=auto|palette|24bit|256  pushes the column out\n"
                "  --help                                print this help and exit\n"
                "  --version                             print the version and exit\n");
}

// "-1" fails because of the range and not the sign, as "-5" passes when the lower limit is -10.
// The twenty nines are too large even for 64 bits, so overflow must also end in no value. Spaces,
// a plus sign, fractions and hexadecimal are refused instead of being read up to the first odd
// character.
TEST(CommandLine, NumbersAreWholeDecimalsWithinTheirRange) {
  EXPECT_EQ(ParseNumber("0", 0, 10), 0);
  EXPECT_EQ(ParseNumber("10", 0, 10), 10);
  EXPECT_EQ(ParseNumber("-5", -10, 10), -5);
  for (const char* wrong :
       {"", "11", "-1", "+1", " 1", "1 ", "1.5", "0x1", "two", "1,2", "99999999999999999999"})
    EXPECT_EQ(ParseNumber(wrong, 0, 10), std::nullopt) << wrong;
}

}  // namespace
}  // namespace ansicomic::testing
