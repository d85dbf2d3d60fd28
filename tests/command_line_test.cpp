// The command-line conventions shared by every program: what each kind of command line comes
// to, and the order in which options are taken.
#include "apps/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ansicomic::testing {
namespace {

// A program with one option that takes a value and one flag, recording what it was given.
struct Sample {
  std::vector<std::string> taken;
  // The handlers capture this and write to taken, so a copied Sample would still record into the
  // one it was copied from.
  std::vector<CommandLineOption> options{
      {"--colours", "auto|24bit", "how to draw colours",
       [this](std::string_view value) {
         // Recorded before the value is judged, so a refused value such as mauve still appears in
         // taken.
         taken.push_back("colours=" + std::string(value));
         // An empty result accepts the value; other text becomes the reason on standard error.
         return value == "auto" || value == "24bit" ? "" : TakesOnly("auto or 24bit", value);
       }},
      {"--quiet", "", "say nothing",
       [this](std::string_view value) {
         // The value is appended so that one wrongly handed to a flag would show, as quietyes
         // instead of quiet.
         taken.push_back("quiet" + std::string(value));
         return "";
       }},
  };
  const ProgramInfo program{"sample", "Does a sample thing."};

  CommandLineVerdict Read(std::vector<const char*> args) {
    // args is a copy, so putting the program's name in front as argv[0] leaves the case's own list
    // unchanged.
    args.insert(args.begin(), "sample");
    return ReadCommandLine(program, options, static_cast<int>(args.size()), args.data());
  }
};

// Follows the order of Sample's options, with --help and --version last; a change to the options
// must be made here too.
const std::string kUsage = "usage: sample [--colours=auto|24bit] [--quiet] [--help] [--version]\n";

struct Case {
  const char* name;
  std::vector<const char*> args;
  // False whenever the program must stop: exit_code is then 0 after --help or --version and 2
  // after a mistake.
  bool run;
  int exit_code;
  std::string reason;  // the line before the usage line on standard error; "" for no mistake
  std::vector<std::string> taken;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, ComeToTheRightVerdict) {
  const Case& c = GetParam();
  Sample sample;
  const CommandLineVerdict verdict = sample.Read(c.args);
  EXPECT_EQ(verdict.run, c.run);
  EXPECT_EQ(verdict.exit_code, c.exit_code);
  // A reason of "unknown option -h" must come out as "sample: unknown option -h" on one line, then
  // the usage line; without a reason standard error must stay empty.
  EXPECT_EQ(verdict.err, c.reason.empty() ? "" : "sample: " + c.reason + "\n" + kUsage);
  // Only --help and --version write to standard output.
  EXPECT_EQ(verdict.out.empty(), c.run || !c.reason.empty()) << verdict.out;
  // Comparing whole lists checks the order and also that nothing ran after the end: --quiet
  // --bogus --colours=auto must leave just quiet.
  EXPECT_EQ(sample.taken, c.taken);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineCases,
    ::testing::Values(
        Case{"Nothing", {}, true, 0, "", {}},
        Case{"ValueAfterEquals", {"--colours=24bit"}, true, 0, "", {"colours=24bit"}},
        Case{"ValueAsNextWord", {"--colours", "auto", "--quiet"}, true, 0, "",
             {"colours=auto", "quiet"}},
        Case{"EmptyValueIsHandedOn", {"--colours="}, false, 2,
             "--colours takes auto or 24bit, not an empty value", {"colours="}},
        Case{"UnusableValue", {"--colours=mauve"}, false, 2,
             "--colours takes auto or 24bit, not mauve", {"colours=mauve"}},
        Case{"UnusableValueAsNextWord", {"--colours", "--quiet"}, false, 2,
             "--colours takes auto or 24bit, not --quiet", {"colours=--quiet"}},
        Case{"MissingValue", {"--colours"}, false, 2, "--colours needs a value", {}},
        Case{"ValueGivenToAFlag", {"--quiet=yes"}, false, 2, "--quiet takes no value", {}},
        Case{"ValueGivenToHelp", {"--help=me"}, false, 2, "--help takes no value", {}},
        Case{"ValueGivenToVersion", {"--version="}, false, 2, "--version takes no value", {}},
        Case{"UnknownOption", {"--colour=auto"}, false, 2, "unknown option --colour", {}},
        Case{"PrefixIsNotEnough", {"--col"}, false, 2, "unknown option --col", {}},
        Case{"SingleDashName", {"-colours=auto"}, false, 2, "unknown option -colours", {}},
        Case{"ShortOption", {"-h"}, false, 2, "unknown option -h", {}},
        Case{"AnArgumentForTheShow", {"story.ans"}, false, 2, "unexpected argument story.ans", {}},
        Case{"ADashAlone", {"-"}, false, 2, "unexpected argument -", {}},
        Case{"AnEmptyArgument", {""}, false, 2, "unexpected empty argument", {}},
        Case{"ControlCharactersShowAsQuestionMarks", {"--colours=\x1b[2J\nx\x7f"}, false, 2,
             "--colours takes auto or 24bit, not ?[2J?x?", {"colours=\x1b[2J\nx\x7f"}},
        Case{"MistakeStopsTheRest", {"--quiet", "--bogus", "--colours=auto"}, false, 2,
             "unknown option --bogus", {"quiet"}},
        Case{"HelpWins", {"--help", "--bogus"}, false, 0, "", {}},
        Case{"VersionAfterAnOption", {"--quiet", "--version"}, false, 0, "", {"quiet"}},
        Case{"MistakeBeforeHelp", {"--bogus", "--help"}, false, 2, "unknown option --bogus", {}}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

TEST(CommandLine, HelpListsEveryOptionUnderTheUsageLine) {
  Sample sample;
  const CommandLineVerdict verdict = sample.Read({"--help"});
  // Explanations start after 30 characters here: the longest option takes 2 + 20 with its indent,
  // which leaves room to spare.
  EXPECT_EQ(verdict.out, kUsage +
                             "Does a sample thing.\n\n"
                             "  --colours=auto|24bit        how to draw colours\n"
                             "  --quiet                     say nothing\n"
                             "  --help                      print this help and exit\n"
                             "  --version                   print the version and exit\n");
}

TEST(CommandLine, ALongOptionPushesTheExplanationsOut) {
  const std::vector<CommandLineOption> options = {
      {"--colour-mode", "auto|palette|24bit|256", "colours", [](std::string_view) { return ""; }}};
  // The indent of 2 and the option's 36 characters make 38; two spaces follow, so every
  // explanation starts after 40 characters, those of --help and --version included.
  EXPECT_EQ(HelpText({"long", "Long."}, options),
            "usage: long [--colour-mode=auto|palette|24bit|256] [--help] [--version]\n"
            "Long.\n\n"
            "  --colour-mode=auto|palette|24bit|256  colours\n"
            "  --help                                print this help and exit\n"
            "  --version                             print the version and exit\n");
}

TEST(CommandLine, VersionIsTheNameAndTheProjectVersion) {
  Sample sample;
  const CommandLineVerdict verdict = sample.Read({"--version"});
  EXPECT_EQ(verdict.out, "sample " + std::string(ProjectVersion()) + "\n");
  // Ties the reported version to the macro, so the check above cannot pass on a wrong string that
  // both of its sides share.
  EXPECT_EQ(ProjectVersion(), ANSICOMIC_PROJECT_VERSION);
}

TEST(CommandLine, ProgramsWithTheirOwnOptionsStillAnswerHelpAndVersion) {
  const ProgramInfo program{"tool", ""};
  const std::vector<const char*> help = {"tool", "--out", "x", "--help"};
  // The reader is not told about --out, yet must pass over it and its value to reach --help.
  const auto help_verdict = ReadHelpOrVersion(program, "usage: tool [--out FILE]", 4, help.data());
  ASSERT_TRUE(help_verdict.has_value());
  EXPECT_EQ(help_verdict->exit_code, 0);
  EXPECT_EQ(help_verdict->out, "usage: tool [--out FILE]\n");

  const std::vector<const char*> version = {"tool", "--version"};
  const auto version_verdict = ReadHelpOrVersion(program, "", 2, version.data());
  ASSERT_TRUE(version_verdict.has_value());
  EXPECT_EQ(version_verdict->out, "tool " + std::string(ProjectVersion()) + "\n");

  // --helper starts with --help but is another word, so an exact match is needed; the empty result
  // lets the program read its own options.
  const std::vector<const char*> neither = {"tool", "--out", "--helper"};
  EXPECT_FALSE(ReadHelpOrVersion(program, "", 3, neither.data()).has_value());
}

TEST(CommandLine, ProgramsWithTheirOwnOptionsSayWhatWasWrongTheSameWay) {
  // NotAnOption names just the part before the equals sign: --bogus=1 is reported as --bogus.
  const CommandLineVerdict verdict =
      UsageMistake({"tool", ""}, NotAnOption("--bogus=1"), "usage: tool [--out FILE]");
  EXPECT_FALSE(verdict.run);
  EXPECT_EQ(verdict.exit_code, 2);
  EXPECT_EQ(verdict.out, "");
  EXPECT_EQ(verdict.err, "tool: unknown option --bogus\nusage: tool [--out FILE]\n");
}

TEST(CommandLine, NumbersAreWholeDecimalsWithinTheirRange) {
  // Both ends of the range are allowed.
  EXPECT_EQ(ParseNumber("0", 0, 10), 0);
  EXPECT_EQ(ParseNumber("10", 0, 10), 10);
  EXPECT_EQ(ParseNumber("-5", -10, 10), -5);
  // -1 fails on the range, since -5 was read above, while +1 fails on its form although 1 would
  // fit. The last has twenty digits, too many for a 64-bit integer.
  for (const char* wrong :
       {"", "11", "-1", "+1", " 1", "1 ", "1.5", "0x1", "two", "1,2", "99999999999999999999"})
    EXPECT_EQ(ParseNumber(wrong, 0, 10), std::nullopt) << wrong;
}

}  // namespace
}  // namespace ansicomic::testing
