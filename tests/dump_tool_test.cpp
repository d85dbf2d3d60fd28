// ansicomic-dump as a program: its option errors and its read and write errors, as a table of
// runs under the shell, and input that crosses the tool's read blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "show/content/content.h"
#include "show/pages.h"
#include "temp_folder.h"
#include "tool_run.h"

namespace ansicomic::testing {
namespace {

// What a mistaken command line gives on standard error: the reason, then the usage line.
std::string Mistake(const std::string& reason) {
  // The text is compared whole, so a change to the tool's options or usage line has to be made
  // here too. It ends in a newline, which is how the test below knows an exact expectation from a
  // prefix.
  return "ansicomic-dump: " + reason +
         "\nusage: ansicomic-dump [--at X,Y] < bytes | --page NAME [--page NAME ...] | --show | "
         "--transcript | --check DIR | --help | --version\n";
}
// Ends in "not " so that each case can add the value as it was typed. It stands above kCases
// because objects in one source file are initialised in the order of their definitions, and the
// table copies its text.
const std::string kBadPosition =
    "--at takes a column from 1 to 80 and a row from 1 to 25 as X,Y, not ";
const std::string kOneMode =
    "only one of --at, --page, --show, --transcript and --check may be given";

// What standard input is: a file with the case's bytes, or a folder, which can be opened but not
// read.
enum class Input { kBytes, kFolder };
// Where standard output goes: to a file that is read back, or to /dev/full, where writes fail for
// want of space.
enum class Output { kFile, kFullDisk };

// One run of the tool and what it must leave behind. The name also becomes the test's name, so it
// has to be unique and made of letters, digits and underscores.
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  Input input;
  std::string bytes;  // standard input for Input::kBytes
  Output output;
  int exit_code;
  std::string err;  // all of standard error, or how its one line begins when this has no newline
  std::string out_start;  // how standard output begins ("" for nothing at all)
};

// Builds one shell command with all three streams redirected. The arguments are quoted, so that
// spaces, escape characters and newlines in them reach the tool unchanged.
ToolRun RunDump(const std::vector<std::string>& arguments, Input input, const std::string& bytes,
                Output output) {
  TempFolder streams;
  std::string command = Quoted(ANSICOMIC_DUMP_TOOL) + QuotedArguments(arguments);
  if (input == Input::kFolder) {
    // The shell opens a folder for reading without complaint; it is the tool's first read that
    // fails, so the error under test is the tool's own.
    command += " <" + Quoted(streams.Path());
  } else {
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file
    // before the command starts.
    std::ofstream(streams / "in", std::ios::binary) << bytes;
    command += " <" + Quoted(streams / "in");
  }
  // With /dev/full there is no output file to read back, and the cases that use it expect empty
  // output.
  command += output == Output::kFullDisk ? " >/dev/full" : " >" + Quoted(streams / "out");
  command += " 2>" + Quoted(streams / "err");
  return RunCaught(command, streams);
}

// The same text for each mode, since a failed write has to be reported alike whichever mode was
// printing. Like kBadPosition, it has to be defined before the table that copies it.
const std::string kFullDisk = "ansicomic-dump: writing standard output: No space left on device\n";

// clang-format off
const Case kCases[] = {
    {"FeedsStandardInput", {}, Input::kBytes, "AB", Output::kFile, 0, "", "cursor 3 1\n"},
    {"StartsAtTheGivenPosition", {"--at=80,25"}, Input::kBytes, "", Output::kFile, 0, "",
     "cursor 80 25\n"},
    {"ColumnBeyondTheScreen", {"--at=81,1"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kBadPosition + "81,1"), ""},
    {"RowZero", {"--at=1,0"}, Input::kBytes, "", Output::kFile, 2, Mistake(kBadPosition + "1,0"),
     ""},
    {"ColumnThatWrapsToOneIn32Bits", {"--at=4294967297,1"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kBadPosition + "4294967297,1"), ""},
    {"RowThatOverflows", {"--at=1,99999999999999999999"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kBadPosition + "1,99999999999999999999"), ""},
    {"NegativeColumn", {"--at=-1,1"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kBadPosition + "-1,1"), ""},
    {"SignedColumn", {"--at=+1,1"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kBadPosition + "+1,1"), ""},
    {"SpaceBeforeTheRow", {"--at=1, 1"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kBadPosition + "1, 1"), ""},
    {"TextAfterTheRow", {"--at=1,1x"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kBadPosition + "1,1x"), ""},
    {"NoRow", {"--at=1"}, Input::kBytes, "", Output::kFile, 2, Mistake(kBadPosition + "1"), ""},
    {"EmptyPosition", {"--at="}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kBadPosition + "an empty value"), ""},
    {"PositionAsTheNextWord", {"--at", "3,2"}, Input::kBytes, "", Output::kFile, 0, "",
     "cursor 3 2\n"},
    {"PositionTwice", {"--at=1,1", "--at", "1,1"}, Input::kBytes, "", Output::kFile, 2,
     Mistake("--at is given twice"), ""},
    {"UnknownOption", {"--bogus=1"}, Input::kBytes, "", Output::kFile, 2,
     Mistake("unknown option --bogus"), ""},
    {"AFileName", {"page.ans"}, Input::kBytes, "", Output::kFile, 2,
     Mistake("unexpected argument page.ans"), ""},
    {"PageWithoutAName", {"--page"}, Input::kBytes, "", Output::kFile, 2,
     Mistake("--page needs a value"), ""},
    {"CheckWithoutAFolder", {"--check"}, Input::kBytes, "", Output::kFile, 2,
     Mistake("--check needs a value"), ""},
    {"CheckFolderAfterEquals", {"--check=" ANSICOMIC_CONTENT_DIR}, Input::kBytes, "",
     Output::kFile, 0, "",
     std::to_string(ContentFiles().size()) + " files in " ANSICOMIC_CONTENT_DIR " keep every rule\n"},
    {"ShowWithAValue", {"--show=yes"}, Input::kBytes, "", Output::kFile, 2,
     Mistake("--show takes no value"), ""},
    {"ShowTwice", {"--show", "--show"}, Input::kBytes, "", Output::kFile, 2,
     Mistake("--show is given twice"), ""},
    {"ShowAndPage", {"--show", "--page", "logo-page"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kOneMode), ""},
    {"TranscriptWithAValue", {"--transcript=yes"}, Input::kBytes, "", Output::kFile, 2,
     Mistake("--transcript takes no value"), ""},
    {"TranscriptAndShow", {"--transcript", "--show"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kOneMode), ""},
    {"TranscriptStartsWithTheCredit", {"--transcript"}, Input::kBytes, "", Output::kFile, 0, "",
     "vantor ascii presents...\n"},
    {"PositionAndCheck", {"--at=1,1", "--check", "content"}, Input::kBytes, "", Output::kFile, 2,
     Mistake(kOneMode), ""},
    {"AMistakeAfterTwoModes", {"--show", "--at=1,1", "--bogus"}, Input::kBytes, "",
     Output::kFile, 2, Mistake("unknown option --bogus"), ""},
    {"UnknownPage", {"--page", "nope"}, Input::kBytes, "", Output::kFile, 2,
     "ansicomic-dump: no page called 'nope' (logo-page, ", ""},
    {"UnknownPageThatWouldSteerTheTerminal", {"--page", "\x1b]0;x\a\nname\xc2\x9b"},
     Input::kBytes, "", Output::kFile, 2, "ansicomic-dump: no page called '?]0;x??name?' (", ""},
    {"FolderAsStandardInput", {}, Input::kFolder, "", Output::kFile, 1,
     "ansicomic-dump: reading standard input: Is a directory\n", ""},
    {"InputDumpOntoAFullDisk", {}, Input::kBytes, "AB", Output::kFullDisk, 1, kFullDisk, ""},
    {"PageOntoAFullDisk", {"--page", "logo-page"}, Input::kBytes, "", Output::kFullDisk, 1,
     kFullDisk, ""},
    {"ShowOntoAFullDisk", {"--show"}, Input::kBytes, "", Output::kFullDisk, 1, kFullDisk, ""},
    {"TranscriptOntoAFullDisk", {"--transcript"}, Input::kBytes, "", Output::kFullDisk, 1,
     kFullDisk, ""},
    {"CheckAFolderThatIsNotThere", {"--check", "/nonexistent/content"}, Input::kBytes, "",
     Output::kFile, 1,
     "ansicomic-dump: reading folder '/nonexistent/content': No such file or directory\n", ""},
    {"CheckAFolderThatWouldSteerTheTerminal", {"--check", "/nonexistent/\x1b[2J\n"},
     Input::kBytes, "", Output::kFile, 1,
     "ansicomic-dump: reading folder '/nonexistent/?[2J?': No such file or directory\n", ""},
    {"CheckAnEmptyFolderName", {"--check", ""}, Input::kBytes, "", Output::kFile, 2,
     Mistake("--check takes a folder name, not an empty value"), ""},
    {"CheckAFileAsTheFolder", {"--check", ANSICOMIC_DUMP_TOOL}, Input::kBytes, "", Output::kFile,
     1, "ansicomic-dump: reading folder '", ""},
    {"CheckOntoAFullDisk", {"--check", ANSICOMIC_CONTENT_DIR}, Input::kBytes, "", Output::kFullDisk,
     1, kFullDisk, ""},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DumpToolTest : public ::testing::TestWithParam<Case> {};

// Runs one row of the table and checks exit code, standard error and standard output, so that a
// run with the right code but a stray message still fails.
TEST_P(DumpToolTest, ExitsAndSaysWhy) {
  const Case& c = GetParam();
  const ToolRun run = RunDump(c.arguments, c.input, c.bytes, c.output);
  EXPECT_EQ(run.exit_code, c.exit_code);
  // An expectation that is empty or ends in a newline is the whole of standard error. Others are
  // prefixes, used where the rest would repeat a list of pages or a system message.
  if (c.err.empty() || c.err.ends_with('\n')) {
    EXPECT_EQ(run.err, c.err);
  } else {
    // substr shortens to what is there, so a message that is too short fails the comparison and
    // does not throw.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    // Exactly one newline, and that at the end, means one line. For the page name with a newline
    // in it, this also shows that the newline was not printed as it was typed.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
  }
  // Here "" means that nothing may be printed, and not that anything will do.
  if (c.out_start.empty()) {
    EXPECT_EQ(run.out, "");
  } else {
    EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start);
  }
}

// Names each test after its case instead of its index, so that a failure can be told and run by
// name.
INSTANTIATE_TEST_SUITE_P(Runs, DumpToolTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The tool reads its input in blocks; a sequence cut by a block's end must still be whole, and
// nothing before or after it may be lost.
TEST(DumpTool, ReadsInputLongerThanItsBlocks) {
  // A block whose length divides one of these sizes ends exactly at the cut when the reads are
  // filled, so several common block sizes are covered without the test knowing the tool's.
  for (std::size_t cut : {std::size_t{4096}, std::size_t{65536}, std::size_t{131072}}) {
    SCOPED_TRACE(cut);
    // With cut - 3 letters first, ESC, [ and 5 take the last three places before the cut, and the
    // semicolon is the first byte after it.
    std::string bytes(cut - 3, 'A');
    bytes += "\x1b[5;7HZ";  // ESC [ 5 before the cut, ; 7 H Z after it
    // 2400 letters fill 30 rows of 80, more than the screen's 25, so the screen scrolls. The last
    // sequence then moves to row 2, column 9, and the C printed there leaves the cursor in column
    // 10. If the end of the input were lost, the cursor would stand elsewhere.
    bytes += std::string(80 * 30, 'B') + "\x1b[2;9HC";
    const ToolRun run = RunDump({}, Input::kBytes, bytes, Output::kFile);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out.substr(0, 11), "cursor 10 2");
  }
}

// Takes spaces off both ends and leaves those inside: "  Brakka" gives "Brakka".
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Text that is empty or all spaces has to be caught here, because substr throws when it is given
  // npos as its start.
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Every line of the story once, in order: a speech on one line with its continuations, then the
// show's pauses, booms, final picture and end.
TEST(DumpTool, TranscriptTellsEveryLineOfTheStoryInOrderWithEachSpeechOnOneLine) {
  const ToolRun run = RunDump({"--transcript"}, Input::kBytes, "", Output::kFile);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines;
  // Only text that ends in a line feed becomes a line; anything after the last line feed is
  // dropped, so the check for "[end]" below also needs that line to be ended.
  for (std::size_t from = 0, end; (end = run.out.find('\n', from)) != std::string::npos;
       from = end + 1)
    lines.push_back(run.out.substr(from, end - from));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[end]");
  // These are exact counts, so a pause, boom or picture added to the show or taken from it has to
  // be counted here as well.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[pause]"), 6);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[boom]"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[final picture]"), 1);

  // The tool filled the pages in its own process. This one has to do so too before it reads
  // StoryLines.
  FillPages();
  const std::size_t rule = StoryLines.size() - 6;
  std::size_t at = 0;  // the transcript line that the story has reached
  std::string speech;  // the speech so far, continuations joined on
  for (std::size_t i = 0; i < StoryLines.size(); ++i) {
    // The sixth entry from the end is not looked for in the transcript.
    if (i == rule) continue;
    const std::string_view line = StoryLines[i].view();
    SCOPED_TRACE(std::string(line));
    std::string expected;
    // Ten leading spaces mark a continuation. It is joined on with one space, and what is looked
    // for is the whole speech so far, so a continuation put on the wrong speech does not match.
    if (line.starts_with("          ")) {
      speech += " " + Trimmed(line);
      expected = speech;
    } else if (line.size() > 9 && line[8] == ':') {
      // A colon at index 8 follows a name that fills the 8 columns before it. "  Brakka: ..." is
      // expected as "Brakka: ...", without the indentation.
      speech = expected = Trimmed(line.substr(0, 8)) + ": " + Trimmed(line.substr(9));
    } else {
      // Forgetting the last speech makes `speech_line` false below, so that this line has to match
      // exactly.
      speech.clear();
      expected = Trimmed(line);
    }
    // A speech's line may go on with continuations; a continuation is on its speech's line.
    const bool continues = line.starts_with("          ");
    const bool speech_line = continues || !speech.empty();
    // `at` is one past the last match, so a continuation steps back to look at its speech's line
    // again: after a match at index 4, `at` is 5 and the search starts at 4. Other lines start at
    // 5, as a transcript line must not serve two of them.
    const std::size_t from = continues ? at - 1 : at;
    const auto found =
        std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                     [&](const std::string& told) {
                       // A speech need only begin the transcript line, which may go on with
                       // continuations that have not been reached yet. Other lines have to be
                       // equal to it.
                       return speech_line ? told.starts_with(expected) : told == expected;
                     });
    // Stops at the first line not found, since the position that the next search starts from is
    // worked out from `found`.
    ASSERT_NE(found, lines.end()) << "not in the transcript in order";
    // The search never goes back beyond this point, except for a continuation's one step, so lines
    // told in the wrong order are not found.
    at = static_cast<std::size_t>(found - lines.begin()) + 1;
  }
}

}  // namespace
}  // namespace ansicomic::testing
