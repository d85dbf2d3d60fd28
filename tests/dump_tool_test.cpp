// ansicomic-dump as a program: its option errors and its read and write errors, as a table of
// runs under the shell, and input that crosses the tool's read blocks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace ansicomic::testing {
namespace {

// The usage line, as far as every version of it begins.
constexpr const char* kUsageLine = "usage: ansicomic-dump [--at=X,Y] < bytes | ";

enum class Input { kBytes, kFolder };
enum class Output { kFile, kFullDisk };

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  Input input;
  std::string bytes;  // standard input for Input::kBytes
  Output output;
  int exit_code;
  std::string err;        // how standard error's one line begins ("" for nothing at all)
  std::string out_start;  // how standard output begins ("" for nothing at all)
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

ToolRun RunDump(const std::vector<std::string>& arguments, Input input, const std::string& bytes,
                Output output) {
  TempFolder streams;
  std::string command = Quoted(ANSICOMIC_DUMP_TOOL);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  if (input == Input::kFolder) {
    command += " <" + Quoted(streams.Path());
  } else {
    std::ofstream(streams / "in", std::ios::binary) << bytes;
    command += " <" + Quoted(streams / "in");
  }
  command += output == Output::kFullDisk ? " >/dev/full" : " >" + Quoted(streams / "out");
  command += " 2>" + Quoted(streams / "err");
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(streams / "out");
  run.err = ReadFile(streams / "err");
  return run;
}

const std::string kFullDisk = "ansicomic-dump: writing standard output: No space left on device\n";

// clang-format off
const Case kCases[] = {
    {"FeedsStandardInput", {}, Input::kBytes, "AB", Output::kFile, 0, "", "cursor 3 1\n"},
    {"StartsAtTheGivenPosition", {"--at=80,25"}, Input::kBytes, "", Output::kFile, 0, "",
     "cursor 80 25\n"},
    {"ColumnBeyondTheScreen", {"--at=81,1"}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"RowZero", {"--at=1,0"}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"ColumnThatWrapsToOneIn32Bits", {"--at=4294967297,1"}, Input::kBytes, "", Output::kFile, 2,
     kUsageLine, ""},
    {"RowThatOverflows", {"--at=1,99999999999999999999"}, Input::kBytes, "", Output::kFile, 2,
     kUsageLine, ""},
    {"NegativeColumn", {"--at=-1,1"}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"SignedColumn", {"--at=+1,1"}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"SpaceBeforeTheRow", {"--at=1, 1"}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"TextAfterTheRow", {"--at=1,1x"}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"NoRow", {"--at=1"}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"EmptyPosition", {"--at="}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"UnknownOption", {"--bogus"}, Input::kBytes, "", Output::kFile, 2, kUsageLine, ""},
    {"FolderAsStandardInput", {}, Input::kFolder, "", Output::kFile, 1,
     "ansicomic-dump: reading standard input: Is a directory\n", ""},
    {"InputDumpOntoAFullDisk", {}, Input::kBytes, "AB", Output::kFullDisk, 1, kFullDisk, ""},
    {"PageOntoAFullDisk", {"--page", "logo-page"}, Input::kBytes, "", Output::kFullDisk, 1,
     kFullDisk, ""},
    {"ShowOntoAFullDisk", {"--show"}, Input::kBytes, "", Output::kFullDisk, 1, kFullDisk, ""},
    {"CheckAFolderThatIsNotThere", {"--check", "/nonexistent/content"}, Input::kBytes, "",
     Output::kFile, 1,
     "ansicomic-dump: reading folder '/nonexistent/content': No such file or directory\n", ""},
    {"CheckAnEmptyFolderName", {"--check", ""}, Input::kBytes, "", Output::kFile, 1,
     "ansicomic-dump: reading folder '': No such file or directory\n", ""},
    {"CheckAFileAsTheFolder", {"--check", ANSICOMIC_DUMP_TOOL}, Input::kBytes, "", Output::kFile,
     1, "ansicomic-dump: reading folder '", ""},
    {"CheckOntoAFullDisk", {"--check", ANSICOMIC_CONTENT_DIR}, Input::kBytes, "", Output::kFullDisk,
     1, kFullDisk, ""},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DumpToolTest : public ::testing::TestWithParam<Case> {};

TEST_P(DumpToolTest, ExitsAndSaysWhy) {
  const Case& c = GetParam();
  const ToolRun run = RunDump(c.arguments, c.input, c.bytes, c.output);
  EXPECT_EQ(run.exit_code, c.exit_code);
  if (c.err.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
  }
  if (c.out_start.empty()) {
    EXPECT_EQ(run.out, "");
  } else {
    EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, DumpToolTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The tool reads its input in blocks; a sequence cut by a block's end must still be whole, and
// nothing before or after it may be lost.
TEST(DumpTool, ReadsInputLongerThanItsBlocks) {
  for (std::size_t cut : {std::size_t{4096}, std::size_t{65536}, std::size_t{131072}}) {
    SCOPED_TRACE(cut);
    std::string bytes(cut - 3, 'A');
    bytes += "\x1b[5;7HZ";  // ESC [ 5 before the cut, ; 7 H Z after it
    bytes += std::string(80 * 30, 'B') + "\x1b[2;9HC";
    const ToolRun run = RunDump({}, Input::kBytes, bytes, Output::kFile);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out.substr(0, 11), "cursor 10 2");
  }
}

}  // namespace
}  // namespace ansicomic::testing
