// ansicomic-record as a program: what it writes where, its errors and its usage line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cast_reader.h"
#include "png_reader.h"
#include "record/recorder.h"
#include "temp_folder.h"
#include "tool_run.h"

namespace ansicomic::testing {
namespace {

// Runs the tool with `arguments`, its output streams caught in files of their own folder;
// `shell_prefix` runs in the shell first (e.g. a ulimit).
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& shell_prefix = "") {
  // A folder apart from the test's own, so that the caught streams never appear among the files a
  // test lists there.
  TempFolder streams;
  // exec puts the tool in the shell's place, so the exit status is the tool's own, and limits or
  // ignored signals set by the prefix carry over to it. The prefix goes in unchanged and so must
  // end in its own separator, such as "; ".
  std::string command =
      shell_prefix + "exec " + Quoted(ANSICOMIC_RECORD_TOOL) + QuotedArguments(arguments);
  return RunCaught(command + CaughtStreams(streams), streams);
}

std::string CastFor(long long key_delay_ms) {
  // Recorded in this process by the library, to be compared byte for byte with what the program
  // writes. This works because the same delay gives the same recording each time.
  RecordOptions options;
  options.key_delay = std::chrono::milliseconds(key_delay_ms);
  return RecordShow(options).cast;
}

TEST(RecordTool, WritesTheRecordingToTheFileOrStandardOutput) {
  TempFolder folder;
  // No --key-delay is given, so the comparison with CastFor(1500) below also fixes the default
  // delay.
  const ToolRun to_file = RunTool({"--out", folder / "show.cast"});
  EXPECT_EQ(to_file.exit_code, 0);
  EXPECT_EQ(to_file.err, "");
  EXPECT_EQ(to_file.out, "");
  // The exact list also shows that no temporary file stays beside the recording.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"show.cast"});
  EXPECT_TRUE(ReadFile(folder / "show.cast") == CastFor(1500));

  // Takes in both ways to give a value: joined with = and as the next argument.
  const ToolRun to_stdout = RunTool({"--key-delay=250", "--out", "-"});
  EXPECT_EQ(to_stdout.exit_code, 0);
  EXPECT_EQ(to_stdout.err, "");
  EXPECT_TRUE(to_stdout.out == CastFor(250));
}

TEST(RecordTool, WritesThroughALinkAndIntoAPipeInPlace) {
  TempFolder folder;
  const std::string cast = CastFor(1500);

  // The target is relative to the link's folder and does not exist yet, so the tool has to follow
  // a dangling link and create the file it names.
  std::filesystem::create_symlink("target.cast", folder / "link.cast");
  EXPECT_EQ(RunTool({"--out", folder / "link.cast"}).exit_code, 0);
  // Renaming a finished file over the link's own path would have turned the link into a plain
  // file.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.cast"));
  EXPECT_TRUE(ReadFile(folder / "target.cast") == cast);

  // A pipe renamed over would be gone; its reader gets the recording instead.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  // The tool runs in the background because opening a pipe for writing normally waits until a
  // reader, here cat, opens the other end. "wait $!" then makes the command's status the tool's
  // instead of cat's.
  const std::string command = Quoted(ANSICOMIC_RECORD_TOOL) + " --out " + Quoted(folder / "pipe") +
                              " & cat " + Quoted(folder / "pipe") + " >" +
                              Quoted(folder / "received") + "; wait $!";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(std::filesystem::status(folder / "pipe").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(ReadFile(folder / "received") == cast);
}

// A pipe named by a descriptor's path (the link in /proc/self/fd says "pipe:[N]", which is no
// path) is written in place, as "-" is; the video, which must seek, says that it cannot.
TEST(RecordTool, WritesIntoAPipeNamedByADescriptor) {
  TempFolder folder;
  const std::string tool = Quoted(ANSICOMIC_RECORD_TOOL);
  const std::string received = Quoted(folder / "received");
  const std::string err = " 2>" + Quoted(folder / "err");
  // A GIF written to a plain file first gives the bytes that the pipe must carry in the last case.
  ASSERT_EQ(RunTool({"--gif", folder / "show.gif"}).exit_code, 0);
  struct Case {
    const char* what;
    std::string command;  // for bash, with pipefail
    std::string bytes;    // what the pipe's reader gets
  };
  // Under pipefail a failing tool fails the pipeline although cat comes last. In the process
  // substitution case cat runs beside the command, and "wait $!" holds until it has finished
  // writing the received file.
  const Case cases[] = {
      {"standard output", tool + " --out /dev/stdout" + err + " | cat >" + received, CastFor(1500)},
      {"its descriptor in /proc", tool + " --out /proc/self/fd/1" + err + " | cat >" + received,
       CastFor(1500)},
      {"descriptor 3, as process substitution hands it over",
       tool + " --key-delay 0 --out /dev/fd/3 3> >(cat >" + received + ")" + err + "; wait $!",
       CastFor(0)},
      {"a GIF into standard output", tool + " --gif /dev/stdout" + err + " | cat >" + received,
       ReadFile(folder / "show.gif")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a case whose reader wrote nothing could pass on the bytes of the one before.
    std::filesystem::remove(folder / "received");
    // std::system uses sh, which need not know pipefail or >( ), so bash is named. The command
    // already holds quoted paths and is quoted once more to reach bash as a single argument.
    EXPECT_EQ(std::system(("bash -o pipefail -c " + Quoted(c.command)).c_str()), 0)
        << ReadFile(folder / "err");
    EXPECT_EQ(ReadFile(folder / "err"), "");
    EXPECT_TRUE(ReadFile(folder / "received") == c.bytes);
  }
  const std::string video = tool + " --video /dev/stdout" + err + " | cat >" + received;
  EXPECT_NE(std::system(("bash -o pipefail -c " + Quoted(video)).c_str()), 0);
  EXPECT_EQ(ReadFile(folder / "err"),
            "ansicomic-record: cannot write /dev/stdout: opening it: this output must seek, "
            "which a pipe cannot\n");
  // The shell creates this file for cat before the tool runs, so it exists and must be empty: the
  // refusal comes before any byte is sent.
  EXPECT_EQ(ReadFile(folder / "received"), "");
}

TEST(RecordTool, WritesAPictureOfEachSnapshotIntoAFolderItMakesAt4To3OrRaw) {
  struct Case {
    std::vector<std::string> aspect;
    int width, height;
  };
  // No option and 4:3 must give the same size, 800 by 600; raw keeps the 720 by 400 pixels of the
  // text screen, a ratio of 1.8.
  for (const Case& c : {Case{{}, 800, 600}, Case{{"--aspect", "4:3"}, 800, 600},
                        Case{{"--aspect=raw"}, 720, 400}}) {
    SCOPED_TRACE(c.aspect.empty() ? "default" : c.aspect.back());
    TempFolder folder;
    // Neither "made" nor "frames" exists, so two levels have to be made. In "--out=" + folder /
    // "show.cast" the slash binds tighter than the plus, so the path is joined before the option
    // is put in front.
    std::vector<std::string> arguments = {"--png", folder / "made/frames",
                                          "--out=" + folder / "show.cast"};
    arguments.insert(arguments.end(), c.aspect.begin(), c.aspect.end());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> pictures = FolderEntries(folder / "made/frames");
    // Five title pages and seven key waits. Ending the test here also guards pictures[0] below.
    ASSERT_EQ(pictures.size(), 12u);
    int width = 0, height = 0;
    EXPECT_FALSE(ReadPng(folder / ("made/frames/" + pictures[0]), width, height).empty());
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST(RecordTool, MakesAGifThatLoopsUnlessToldToPlayItOnce) {
  TempFolder folder;
  // One scene is enough here, as only the extension near the loop count is looked at.
  ASSERT_EQ(RunTool({"--scene", "2", "--gif", folder / "loops.gif"}).exit_code, 0);
  ASSERT_EQ(RunTool({"--scene", "2", "--gif", folder / "once.gif", "--gif-once"}).exit_code, 0);
  // The looping extension, with a loop count of 0: for ever, and the block's terminator.
  const std::string loop_forever("NETSCAPE2.0\x03\x01\x00\x00\x00", 16);
  // The searched text has its length given, 11 letters and 5 bytes, because a plain C string would
  // stop at the first zero byte and leave out the loop count.
  EXPECT_NE(ReadFile(folder / "loops.gif").find(loop_forever), std::string::npos);
  // Searches for the name alone, so a looping extension with any count at all would fail.
  EXPECT_EQ(ReadFile(folder / "once.gif").find("NETSCAPE2.0"), std::string::npos);
}

TEST(RecordTool, ShowsAProgressBarOnlyWhileStandardErrorIsATerminal) {
  TempFolder folder;
  // script(1) runs the tool with a pseudo-terminal as its standard streams and copies what the
  // terminal got to its own standard output.
  const std::string command =
      "script -qec " +
      Quoted(Quoted(ANSICOMIC_RECORD_TOOL) + " --gif " + Quoted(folder / "show.gif")) +
      " /dev/null >" + Quoted(folder / "terminal");
  // script's -e option hands on the tool's exit status, so a failed run stops the test here. The
  // command is quoted twice above: its paths for the shell that script starts, and the whole for
  // this one.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string terminal = ReadFile(folder / "terminal");
  // The bar has 40 cells, so 50% is 20 filled and 20 empty. Each drawing starts with a carriage
  // return and goes over the one before.
  EXPECT_NE(terminal.find("\rrecording [" + std::string(20, '#') + std::string(20, '.') + "]  50%"),
            std::string::npos);
  EXPECT_NE(terminal.find("\rrecording [" + std::string(40, '#') + "] 100%"), std::string::npos);
  // A carriage return and "erase to the end of the line" leave the terminal's line empty. The runs
  // through RunTool, which expect an empty standard error, show that no bar is drawn into a file.
  EXPECT_TRUE(terminal.ends_with("\r\x1b[K")) << "the bar is cleared at the end";
  EXPECT_TRUE(std::filesystem::exists(folder / "show.gif"));
}

TEST(RecordTool, OneSceneAloneIsTimedFromItsStartToTheNextScenes) {
  const Cast whole = ReadCast(CastFor(1500));
  const std::vector<CastEvent> starts = whole.Events("m");
  // Scene 2 starts at starts[1] and ends at starts[2], so both must exist before they are used
  // below.
  ASSERT_EQ(starts.size(), 4u);
  TempFolder folder;
  const ToolRun run = RunTool({"--scene", "2", "--out", "-", "--png", folder / "frames"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  const Cast scene = ReadCast(run.out);
  ASSERT_TRUE(scene.valid);
  const std::vector<CastEvent> markers = scene.Events("m");
  // The other scenes' markers must be gone, and the one that is left moves to time 0.
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].data, "scene 2");
  EXPECT_EQ(markers[0].time_us, 0);
  // The scene's last event is the whole show's last one before the next scene starts.
  long long last_us = 0;
  // Events are in time order, so the last assignment holds the latest time before scene 3. The
  // comparison is strict: an event at the very start of scene 3 belongs to that scene.
  for (const CastEvent& event : whole.events)
    if (event.time_us < starts[2].time_us) last_us = event.time_us;
  EXPECT_EQ(scene.events.back().time_us, last_us - starts[1].time_us);
  // Numbering starts afresh for a single scene: in the whole show this picture is
  // 08-scene-2-pause-1.png.
  EXPECT_EQ(FolderEntries(folder / "frames"), std::vector<std::string>{"01-scene-2-pause-1.png"});

  // 9 lies within the 1 to 99 that the option accepts, so this is a failed run with exit code 1
  // and no usage line, unlike --scene 0 or 100.
  const ToolRun missing = RunTool({"--scene", "9", "--gif", folder / "none.gif"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "ansicomic-record: the show has no scene 9\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "none.gif"));
}

TEST(RecordTool, APathThatCannotBeWrittenGivesOneLineExitCode1AndLeavesNoFile) {
  TempFolder folder;
  // The unnamed stream closes at the end of the statement, so the text is in the file before the
  // tool starts.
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
  // Taken once, after the setup: every case has to leave this same list, so one that leaves a file
  // also fails those after it.
  const std::vector<std::string> before = folder.Entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exit_code, 1);
    // rfind from position 0 can match only at the start, so this asks whether the message begins
    // with the path; the system's reason after it is left open.
    EXPECT_EQ(run.err.rfind("ansicomic-record: cannot write " + c.named, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(folder.Entries(), before);
    // Entries() lists only the top level, so a temporary file dropped inside the existing folder
    // has to be looked for separately.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "folder"));
  }
}

// A path is shown in its message without what could steer the terminal or break the line.
TEST(RecordTool, APathInAMessageCannotSteerTheTerminal) {
  const ToolRun run = RunTool({"--out", "/nonexistent/evil\x1b]0;pwned\a\x1b[2J\n\xff.cast"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "ansicomic-record: cannot write /nonexistent/evil?]0;pwned??[2J??.cast: making a "
            "temporary file in /nonexistent: No such file or directory\n");
}

TEST(RecordTool, BadOptionsSayWhatWasWrongThenGiveTheUsageLineAndExitCode2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  };
  // Ends in "not " so that a case only has to add the value as it was given.
  const std::string delays = "--key-delay takes a number of milliseconds from 0 to 60000, not ";
  const std::string scenes = "--scene takes a scene number from 1 to 99, not ";
  // 60001 and 100 lie just past their ranges, and the twenty nines are more than 64 bits hold,
  // which must be refused and not wrapped. Options are judged from left to right, so --bogus is
  // reported before the second --scene. Giving an option twice is an error even with equal values.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--out-file=x"}, "unknown option --out-file"},
      {{"-o", "x"}, "unknown option -o"},
      {{"show.cast"}, "unexpected argument show.cast"},
      {{"--out"}, "--out needs a value"},
      {{"--png"}, "--png needs a value"},
      {{"--gif"}, "--gif needs a value"},
      {{"--key-delay"}, "--key-delay needs a value"},
      {{"--scene"}, "--scene needs a value"},
      {{"--out="}, "--out takes a file name or -, not an empty value"},
      {{"--png", ""}, "--png takes a folder name, not an empty value"},
      {{"--video="}, "--video takes a file name, not an empty value"},
      {{"--captions"}, "--captions needs a value"},
      {{"--captions", ""}, "--captions takes a file name, not an empty value"},
      {{"--captions=a.vtt", "--captions", "b.vtt"}, "--captions is given twice"},
      {{"--key-delay", "x"}, delays + "x"},
      {{"--key-delay=-5"}, delays + "-5"},
      {{"--key-delay", "99999999999999999999"}, delays + "99999999999999999999"},
      {{"--key-delay=1.5"}, delays + "1.5"},
      {{"--key-delay", "60001"}, delays + "60001"},
      {{"--key-delay", "3600000"}, delays + "3600000"},
      {{"--scene", "0"}, scenes + "0"},
      {{"--scene=100"}, scenes + "100"},
      {{"--scene=two"}, scenes + "two"},
      {{"--out", "a", "--out", "b"}, "--out is given twice"},
      {{"--out", "-", "--out", "-"}, "--out is given twice"},
      {{"--png", "a", "--png", "b"}, "--png is given twice"},
      {{"--gif", "a.gif", "--gif=b.gif"}, "--gif is given twice"},
      {{"--video", "a.mp4", "--video", "a.mp4"}, "--video is given twice"},
      {{"--key-delay", "1", "--key-delay", "1"}, "--key-delay is given twice"},
      {{"--scene", "1", "--scene", "2"}, "--scene is given twice"},
      {{"--scene", "1", "--bogus", "--scene", "x"}, "unknown option --bogus"},
      {{"--aspect"}, "--aspect needs a value"},
      {{"--aspect", "16:9"}, "--aspect takes 4:3 or raw, not 16:9"},
      {{"--aspect="}, "--aspect takes 4:3 or raw, not an empty value"},
      {{"--aspect", "raw", "--aspect=4:3"}, "--aspect is given twice"},
      {{"--gif-once", "--gif-once"}, "--gif-once is given twice"},
      {{"--gif-once=yes"}, "--gif-once takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const ToolRun run = RunTool(c.arguments);
    // 2 stands for a command line that was refused, against 1 for a run that failed.
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "ansicomic-record: " + c.reason +
                           "\n"
                           "usage: ansicomic-record [--out FILE] [--png DIR] [--gif FILE] "
                           "[--video FILE] [--captions FILE] [--key-delay MS] [--scene N] "
                           "[--aspect=4:3|raw] [--gif-once] [--help] [--version]\n");
    EXPECT_EQ(run.out, "");
  }
}

// Every file in `folder` and below, with its bytes: what a failed run must leave as it was.
std::map<std::string, std::string> Contents(const std::string& folder) {
  // Keyed by full path and sorted, so two calls can be compared with == whatever order the file
  // system lists its entries in.
  std::map<std::string, std::string> contents;
  // Anything that is not a regular file is noted as "/", so a pipe is never opened, which would
  // wait for a writer. A link to a file is followed and noted with its target's bytes.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    contents[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "/";
  return contents;
}

// A small tmpfs of our own, where the system lets us mount one (as root); unmounted at the end.
class SmallDisk {
 public:
  // The folder is made in any case, but mount is tried only as root and its complaint is dropped.
  // A refusal is no failure here: the test asks Mounted() and skips itself.
  SmallDisk(const std::string& path, const std::string& options) : path_(path) {
    std::filesystem::create_directory(path);
    mounted_ =
        ::geteuid() == 0 &&
        std::system(
            ("mount -t tmpfs -o " + options + " tmpfs " + Quoted(path) + " 2>/dev/null").c_str()) ==
            0;
  }
  ~SmallDisk() {
    // Only a mount that succeeded is undone; without one the path is a plain folder.
    if (mounted_) std::system(("umount " + Quoted(path_)).c_str());
  }
  // A copy would unmount the same path a second time.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  // Lets a test put files on the disk first and make it read-only afterwards.
  bool Remount(const std::string& options) {
    return std::system(("mount -o remount," + options + " " + Quoted(path_)).c_str()) == 0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// One run that has to fail, with the message it must give. The last two fields default to empty,
// so most cases leave them out and have the whole line compared.
struct FailureCase {
  std::string what;
  std::vector<std::string> arguments;
  std::string message;   // the whole line, or its start when `reason` is given
  std::string reason{};  // how the line ends, where the step in between may vary
  std::string shell_prefix{};
};

// Runs each case: exit code 1, the one line, and every file as it was before.
void ExpectCleanFailures(const std::string& folder, const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for every case, so that each run is measured against the files it found itself.
    const std::map<std::string, std::string> before = Contents(folder);
    const ToolRun run = RunTool(c.arguments, c.shell_prefix);
    EXPECT_EQ(run.exit_code, 1);
    // An empty reason means that the message is known word for word. Otherwise only its start and
    // end are fixed, and the count of line ends keeps whatever lies between them to one line.
    if (c.reason.empty()) {
      EXPECT_EQ(run.err, "ansicomic-record: " + c.message + "\n");
    } else {
      EXPECT_EQ(run.err.rfind("ansicomic-record: " + c.message, 0), 0u) << run.err;
      EXPECT_TRUE(run.err.ends_with(c.reason + "\n")) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(run.out, "");
    // Bytes are compared as well as names, so an old file that was cut short or written over fails
    // too.
    EXPECT_TRUE(Contents(folder) == before) << "files were left behind or changed";
  }
}

TEST(RecordTool, AFailedRunLeavesNothingNewAndKeepsEveryFileThatWasThere) {
  TempFolder folder;
  const std::string d = folder.Path();
  std::ofstream(d + "/keep.cast") << "an older recording";
  std::ofstream(d + "/file") << "not a folder";
  // A file size limit makes every write past it fail (EFBIG), as a disk that fills does;
  // SIGXFSZ is ignored, so the write returns the error instead of killing the program.
  ASSERT_EQ(::mkfifo((d + "/pipe").c_str(), 0600), 0);
  // The link leads to keep.cast, so that two different spellings can name one file in a case
  // below.
  ASSERT_EQ(::symlink("keep.cast", (d + "/link").c_str()), 0);
  // An empty trap ignores the signal, and both that and the size limit pass through exec into the
  // tool. It ends in "; " because RunTool puts exec straight after it.
  const std::string small_files = "trap '' XFSZ; ulimit -f 256; ";
  // All cases share one folder, which works because each must leave it unchanged. keep.cast is
  // often among the outputs, so a run that wrote it before another output failed would be caught.
  // The cases of two outputs in one file need more than a comparison of strings: /link and
  // /./keep.cast are different paths to the same file.
  ExpectCleanFailures(
      d,
      {
          {"an existing file as the pictures' folder",
           {"--out", d + "/keep.cast", "--gif", d + "/new.gif", "--png", d + "/file"},
           "cannot write " + d + "/file: opening " + d + "/file as a folder: Not a directory"},
          {"a folder to make under a plain file",
           {"--png", d + "/file/frames", "--out", d + "/keep.cast"},
           "cannot write " + d + "/file/frames: opening " + d +
               "/file as a folder: Not a directory"},
          {"files that grow past what may be written, after the pictures' folder was made",
           {"--out", d + "/keep.cast", "--png", d + "/new/frames", "--gif", d + "/new.gif",
            "--captions", d + "/new.vtt"},
           "cannot write ",
           ": File too large",
           small_files},
          {"a full device, with pictures under way",
           {"--out", "/dev/full", "--png", d + "/frames"},
           "cannot write /dev/full: writing: No space left on device"},
          {"a file in the kernel's proc file system",
           {"--out", "/proc/version", "--png", d + "/frames"},
           "cannot write /proc/version: making a temporary file in /proc: /proc is the kernel's "
           "proc file system, which takes no new files"},
          {"a pictures' folder in the proc file system",
           {"--png", "/proc/frames", "--gif", d + "/new.gif"},
           "cannot write /proc/frames: making the folder /proc/frames: /proc is the kernel's proc "
           "file system, which takes no new files"},
          {"a GIF under a process's proc folder",
           {"--gif", "/proc/self/show.gif"},
           "cannot write /proc/self/show.gif: making a temporary file in /proc/self: /proc/self is "
           "the kernel's proc file system, which takes no new files"},
          {"a GIF and a video to the same file",
           {"--gif", d + "/same", "--video", d + "/same"},
           "cannot write " + d +
               "/same: starting it: another output of this run goes to the same "
               "file"},
          {"a GIF and a recording to one file, once through a link and another spelling",
           {"--gif", d + "/link", "--out", d + "/./keep.cast"},
           "cannot write " + d +
               "/./keep.cast: starting it: another output of this run goes to "
               "the same file"},
          {"a GIF named as one of the pictures in their folder",
           {"--png", d + "/frames", "--gif", d + "/frames/02-title-card-1.png"},
           "cannot write " + d +
               "/frames/02-title-card-1.png: starting it: another output of "
               "this run goes to the same file"},
          {"a video into a pipe, which cannot seek",
           {"--video", d + "/pipe", "--out", d + "/keep.cast"},
           "cannot write " + d + "/pipe: opening it: this output must seek, which a pipe cannot"},
      });
}

// Starts the tool with `arguments`, its output streams to /dev/null and the signals at their
// standard actions (a shell's background job would ignore SIGINT); returns its process id.
pid_t StartTool(const std::vector<std::string>& arguments) {
  // Owns the text that argv points into, so it must not change or go away until the tool has been
  // started.
  std::vector<std::string> words = {ANSICOMIC_RECORD_TOOL};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // By reference, since data() of a copy would point into a string that is gone after each turn.
  for (std::string& word : words) argv.push_back(word.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t streams;
  // These openings are carried out in the child before the tool starts, so the test's own streams
  // stay as they are.
  posix_spawn_file_actions_init(&streams);
  posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t standard;
  sigemptyset(&standard);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&standard, signal);
  sigset_t none;
  sigemptyset(&none);
  // A signal that the test's parent ignored or blocked would be passed on to the tool. Resetting
  // the actions and emptying the mask makes sure that the signals sent later arrive.
  posix_spawnattr_setsigdefault(&attributes, &standard);
  posix_spawnattr_setsigmask(&attributes, &none);
  // The two sets above count only if their flags are given here.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // posix_spawn returns an error number and may leave pid undefined on failure, so it is set back
  // to -1 for the callers to test.
  if (::posix_spawn(&pid, argv[0], &streams, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&streams);
  return pid;
}

// Whether an entry of `folder` (if there is one) starts with `prefix`, within ten seconds.
bool AppearsIn(const std::string& folder, const std::string& prefix) {
  // 10000 tries with a pause of 1 ms each: at least ten seconds before giving up, but an answer
  // within about a millisecond once the entry is there.
  for (int tries = 0; tries < 10000; ++tries) {
    // With an error code, a folder that does not exist yet gives an empty listing instead of an
    // exception, so the wait can begin before the tool has made it.
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
      if (entry.path().filename().string().starts_with(prefix)) return true;
    ::usleep(1000);
  }
  return false;
}

// SIGINT, SIGTERM or SIGHUP, at once or with every output under way, removes every file and
// folder the run made and leaves the files that were there; the tool then dies of the signal,
// so that its shell knows.
TEST(RecordTool, ASignalRemovesWhatTheRunMadeAndEndsItByThatSignal) {
  TempFolder folder;
  const std::string d = folder.Path();
  std::ofstream(d + "/keep.cast") << "an older recording";
  const std::vector<std::string> arguments = {"--out",      d + "/keep.cast",  "--gif",
                                              d + "/a.gif", "--video",         d + "/a.mp4",
                                              "--png",      d + "/made/frames"};
  // Six runs into one folder, each of which must leave it as it was, so the older recording has to
  // survive them all.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool under_way : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (under_way ? ", under way" : ", at once"));
      const std::map<std::string, std::string> before = Contents(d);
      const pid_t pid = StartTool(arguments);
      // Not only a check of the start: kill() with -1 would send the signal to every process it
      // may reach.
      ASSERT_GT(pid, 0);
      if (under_way) {
        // The name with a dot in front and more behind is the first picture's temporary file, so
        // by now the folders are made and writing has begun.
        EXPECT_TRUE(AppearsIn(d + "/made/frames", ".01-logo-page.png.")) << "no picture begun";
      }
      ASSERT_EQ(::kill(pid, signal), 0);
      int status = 0;
      // Waits until the tool has ended, so its cleaning up is over before the folder is compared.
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      // A tool that cleaned up and then called exit would fail here: WIFSIGNALED is true only for
      // a process that a signal ended.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
      EXPECT_TRUE(Contents(d) == before) << "files were left behind or changed";
    }
  }
}

// What a run stopped by SIGKILL leaves, the next run into the same places removes.
TEST(RecordTool, TheNextRunRemovesWhatAKilledRunLeftBehind) {
  TempFolder folder;
  const std::string d = folder.Path();
  const std::vector<std::string> arguments = {"--out",      d + "/a.cast", "--gif",
                                              d + "/a.gif", "--png",       d + "/frames"};
  const pid_t pid = StartTool(arguments);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(AppearsIn(d + "/frames", ".01-logo-page.png."));
  // SIGKILL cannot be caught, so the tool gets no chance to remove anything.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  // The frames folder is one entry by itself, so more than one means that a temporary file for the
  // recording or the GIF is there too. Without it the second run would have nothing to prove.
  ASSERT_GT(folder.Entries().size(), 1u) << "the killed run left its temporary files";

  EXPECT_EQ(RunTool(arguments).exit_code, 0);
  // The same outputs as before, with their final names and nothing besides.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"a.cast", "a.gif", "frames"}));
  const std::vector<std::string> pictures = FolderEntries(d + "/frames");
  EXPECT_EQ(pictures.size(), 12u);
  // Temporary names start with a dot, so this looks for the killed run's half-written pictures
  // among the twelve finished ones.
  EXPECT_TRUE(std::none_of(pictures.begin(), pictures.end(),
                           [](const std::string& name) { return name.starts_with("."); }));
}

// A reader of standard output that goes away before the end fails the run as a full disk would:
// one line, exit code 1, and the other outputs taken back.
TEST(RecordTool, AReaderThatGoesAwayFailsTheRunAndLeavesNothing) {
  TempFolder folder;
  // Standard error goes into a second folder, so that the first can be required to be empty.
  TempFolder streams;
  // head leaves after ten bytes, and the tool's later writes meet a pipe without a reader. head
  // itself succeeds, so only pipefail lets the tool's failure through.
  const std::string command = Quoted(ANSICOMIC_RECORD_TOOL) + " --out - --gif " +
                              Quoted(folder / "show.gif") + " 2>" + Quoted(streams / "err") +
                              " | head -c 10 >/dev/null";
  EXPECT_NE(std::system(("bash -o pipefail -c " + Quoted(command)).c_str()), 0);
  EXPECT_EQ(ReadFile(streams / "err"),
            "ansicomic-record: cannot write standard output: writing: Broken pipe\n");
  // The text after << is evaluated only if the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(folder.Entries().empty()) << folder.Entries().front();
}

// Without root, a folder without write permission refuses the temporary file (root may write
// anywhere: there the read-only tmpfs below stands in).
TEST(RecordTool, AWorldWritableFileInAFolderWithoutWritePermissionIsLeftAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempFolder folder;
  const std::string d = folder.Path();
  std::filesystem::create_directory(d + "/locked");
  std::ofstream(d + "/locked/writable.cast") << "anyone may write this file";
  // The file itself may be written, but replacing it needs a new file beside it. The tool has to
  // refuse here instead of falling back to writing over the old bytes.
  std::filesystem::permissions(d + "/locked/writable.cast", std::filesystem::perms::all);
  // Set after the file is in place. Read and execute are kept so that Contents() can still list
  // the folder and read the file.
  std::filesystem::permissions(
      d + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ExpectCleanFailures(
      d, {{"a world-writable file in a folder without write permission",
           {"--out", d + "/locked/writable.cast", "--png", d + "/frames"},
           "cannot write " + d + "/locked/writable.cast: making a temporary file in " + d +
               "/locked: Permission denied"}});
  // Write permission comes back so that the temporary folder can be emptied. The checks above do
  // not leave the test when they fail, so this line is reached even then.
  std::filesystem::permissions(d + "/locked", std::filesystem::perms::owner_all);
}

TEST(RecordTool, AFullDiskOrAReadOnlyFolderLeavesNothingNewBehind) {
  TempFolder folder;
  const std::string d = folder.Path();
  // Declared after the folder and so destroyed before it: the disks are unmounted before the
  // folder that holds them goes away.
  SmallDisk full(d + "/full", "size=256k");
  SmallDisk read_only(d + "/ro", "size=64k");
  // Both are needed, and leaving early still unmounts the one that may have succeeded.
  if (!full.Mounted() || !read_only.Mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
  std::ofstream(d + "/full/keep.gif") << "an older GIF";
  std::ofstream(d + "/ro/writable.cast") << "anyone may write this file";
  std::filesystem::permissions(d + "/ro/writable.cast", std::filesystem::perms::all);
  // Only now that its file is written and opened to all does the disk become read-only. That stops
  // root as well, whom permissions would not.
  ASSERT_TRUE(read_only.Remount("ro"));
  // The first two cases fill the same disk one after the other, so the second also relies on the
  // first having given its space back. The message is fixed only up to the disk's path where any
  // of several outputs may be the one that runs out.
  ExpectCleanFailures(
      d, {
             {"a disk that fills midway",
              {"--out", d + "/full/show.cast", "--png", d + "/full/frames", "--gif",
               d + "/full/keep.gif"},
              "cannot write " + d + "/full/",
              ": No space left on device"},
             {"a video on a disk that fills midway, found by the encoder's thread",
              {"--video", d + "/full/show.mp4"},
              "cannot write " + d + "/full/show.mp4: ",
              ": No space left on device"},
             {"a world-writable file in a read-only folder",
              {"--out", d + "/ro/writable.cast", "--png", d + "/full/frames"},
              "cannot write " + d + "/ro/writable.cast: making a temporary file in " + d +
                  "/ro: Read-only file system"},
         });
  // The GIF was an output of the run that filled the disk, so its old text shows that it was not
  // replaced by a partial one.
  EXPECT_EQ(ReadFile(d + "/full/keep.gif"), "an older GIF");
}

}  // namespace
}  // namespace ansicomic::testing
