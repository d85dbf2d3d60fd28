// ansicomic-record as a program: what it writes where, its errors and its usage line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "record/recorder.h"
#include "temp_folder.h"

namespace ansicomic::testing {
namespace {

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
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

// Runs the tool with `arguments`, its output streams caught in files of their own folder.
ToolRun RunTool(const std::vector<std::string>& arguments) {
  TempFolder streams;
  std::string command = Quoted(ANSICOMIC_RECORD_TOOL);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " >" + Quoted(streams / "out") + " 2>" + Quoted(streams / "err");
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(streams / "out");
  run.err = ReadFile(streams / "err");
  return run;
}

std::string CastFor(long long key_delay_ms) {
  RecordOptions options;
  options.key_delay = std::chrono::milliseconds(key_delay_ms);
  return RecordShow(options).cast;
}

TEST(RecordTool, WritesTheRecordingToTheFileOrStandardOutput) {
  TempFolder folder;
  const ToolRun to_file = RunTool({"--out", folder / "show.cast"});
  EXPECT_EQ(to_file.exit_code, 0);
  EXPECT_EQ(to_file.err, "");
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"show.cast"});
  EXPECT_TRUE(ReadFile(folder / "show.cast") == CastFor(1500));

  const ToolRun to_stdout = RunTool({"--key-delay=250", "--out", "-"});
  EXPECT_EQ(to_stdout.exit_code, 0);
  EXPECT_EQ(to_stdout.err, "");
  EXPECT_TRUE(to_stdout.out == CastFor(250));
}

TEST(RecordTool, WritesThroughALinkAndIntoAPipeInPlace) {
  TempFolder folder;
  const std::string cast = CastFor(1500);

  std::filesystem::create_symlink("target.cast", folder / "link.cast");
  EXPECT_EQ(RunTool({"--out", folder / "link.cast"}).exit_code, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.cast"));
  EXPECT_TRUE(ReadFile(folder / "target.cast") == cast);

  // A pipe renamed over would be gone; its reader gets the recording instead.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  const std::string command = Quoted(ANSICOMIC_RECORD_TOOL) + " --out " + Quoted(folder / "pipe") +
                              " & cat " + Quoted(folder / "pipe") + " >" +
                              Quoted(folder / "received") + "; wait $!";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(std::filesystem::status(folder / "pipe").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(ReadFile(folder / "received") == cast);
}

TEST(RecordTool, WritesAPictureOfEachSnapshotIntoAFolderItMakes) {
  TempFolder folder;
  const ToolRun run = RunTool({"--png", folder / "frames", "--out=" + folder / "show.cast"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  std::vector<std::string> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "frames"))
    pictures.push_back(entry.path().filename().string());
  EXPECT_EQ(pictures.size(), 12u);
}

TEST(RecordTool, APathThatCannotBeWrittenGivesOneLineExitCode1AndLeavesNoFile) {
  TempFolder folder;
  std::ofstream(folder / "file") << "not a folder";
  std::filesystem::create_directory(folder / "folder");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string named;  // the path the message names
  };
  const Case cases[] = {
      {"a folder that does not exist",
       {"--out", folder / "missing/show.cast"},
       folder / "missing/show.cast"},
      {"a path under a plain file",
       {"--out", folder / "file/show.cast"},
       folder / "file/show.cast"},
      {"an existing folder", {"--out", folder / "folder"}, folder / "folder"},
      {"pictures under a plain file", {"--png", folder / "file/frames"}, folder / "file/frames"},
  };
  const std::vector<std::string> before = folder.Entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.rfind("ansicomic-record: cannot write " + c.named, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(folder.Entries(), before);
    EXPECT_TRUE(std::filesystem::is_empty(folder / "folder"));
  }
}

TEST(RecordTool, BadOptionsGiveTheUsageLineAndExitCode2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--out"},
      {"--out="},
      {"--key-delay", "x"},
      {"--key-delay=-5"},
      {"--key-delay", "99999999999999999999"},
      {"--key-delay=1.5"},
      {"--png"},
      {"--out", "a", "--out", "b"},
      {"--out", "-", "--out", "-"},
      {"show.cast"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "usage: ansicomic-record [--out FILE] [--png DIR] [--key-delay MS]\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace ansicomic::testing
