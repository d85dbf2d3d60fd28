// The files of one run appear whole or not at all, together, and files already there are left
// as they were; the write-until-done loop delivers every byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "files/output_files.h"
#include "files/write_all.h"
#include "temp_folder.h"
#include "tool_run.h"

namespace ansicomic::testing {
namespace {

// Creates the file or replaces its contents. The stream is a temporary, closed at the end of the
// statement, so the bytes can be read back from the next line on.
void Make(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files are written under other names and take their final ones only in Commit, whether the final
// name is new, already taken or in a folder that the set made itself.
TEST(OutputSet, CommitPutsEveryFileInPlaceAndLeavesNoTemporaryFile) {
  TempFolder folder;
  Make(folder / "old.cast", "old bytes");
  Make(folder / "new.gif.part", "someone else's");  // a name a fixed scheme would clobber
  OutputSet set;
  ASSERT_TRUE(set.MakeFolders(folder / "a/b"));
  OutputFile* replaced = set.Open(folder / "old.cast");
  OutputFile* made = set.Open(folder / "new.gif");
  OutputFile* inner = set.Open(folder / "a/b/01.png");
  ASSERT_NE(replaced, nullptr);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(made->WritingPath(), folder / "new.gif");
  // Two writes to one file check that the second goes on after the first.
  EXPECT_TRUE(replaced->Write("new ") && replaced->Write("bytes"));
  EXPECT_TRUE(made->Write("gif"));
  EXPECT_TRUE(inner->Write("png"));
  EXPECT_EQ(ReadFile(folder / "old.cast"), "old bytes");  // nothing shows before the commit
  ASSERT_TRUE(set.Commit()) << set.Error();
  // The list holds just the top level, so "a" stands for the whole tree below it. Any temporary
  // file left beside the finished ones would appear here as an extra entry.
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{"a", "new.gif", "new.gif.part", "old.cast"}));
  EXPECT_EQ(ReadFile(folder / "old.cast"), "new bytes");
  EXPECT_EQ(ReadFile(folder / "new.gif"), "gif");
  EXPECT_EQ(ReadFile(folder / "new.gif.part"), "someone else's");
  EXPECT_EQ(ReadFile(folder / "a/b/01.png"), "png");
}

// A replaced file is a new file renamed over the old one: it keeps the old one's permissions,
// while another hard link to the old one keeps the old bytes.
TEST(OutputSet, AReplacedFileKeepsItsPermissions) {
  TempFolder folder;
  const mode_t mask = ::umask(022);
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    Make(folder / "show.cast", "old bytes");
    ASSERT_EQ(::chmod((folder / "show.cast").c_str(), mode), 0);
    std::filesystem::remove(folder / "hard link");
    std::filesystem::create_hard_link(folder / "show.cast", folder / "hard link");
    EXPECT_EQ(WriteFileWhole(folder / "show.cast", "new bytes"), "");
    struct stat status {};
    ASSERT_EQ(::stat((folder / "show.cast").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(ReadFile(folder / "show.cast"), "new bytes");
    EXPECT_EQ(ReadFile(folder / "hard link"), "old bytes");
  }
  EXPECT_EQ(WriteFileWhole(folder / "new.cast", "bytes"), "");
  struct stat status {};
  ASSERT_EQ(::stat((folder / "new.cast").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u) << "a new file: 0666 less the umask";
  ::umask(mask);
}

// A process id that no process has: a child's, once it has ended and been waited for.
pid_t GoneProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Starting a file in a folder removes the temporary files of its naming that were left there by
// a process that is gone (SIGKILL, a crash), and nothing else: not a file whose process lives,
// or whose lock someone holds (a writer this process cannot see), nor anything that only looks
// alike or is not a plain file of ours.
TEST(OutputSet, StartingAFileRemovesStaleTemporariesOfItsNamingAndNothingElse) {
  TempFolder folder;
  const std::string gone = std::to_string(GoneProcess());
  const std::string living = std::to_string(::getppid());
  const std::vector<std::string> stale = {".show.cast.ansicomic-" + gone + "-AbC123",
                                          ".01-logo-page.png.ansicomic-" + gone + "-x0Y9z8"};
  const std::vector<std::string> kept = {
      ".show.cast.ansicomic-" + living + "-QwE456",  // its writer lives
      ".locked.gif.ansicomic-" + gone + "-LcK001",   // locked by a writer of another namespace
      ".fifo.ansicomic-" + gone + "-FiF001",         // a pipe, not a file
      ".link.ansicomic-" + gone + "-LnK001",         // a link: not followed, not removed
      ".show.cast.ansicomic-backup",                 // only alike
      ".show.cast.ansicomic-" + gone + "-short",
      "show.cast.ansicomic-" + gone + "-AbC123",  // not hidden: no temporary of ours
      "target",
  };
  for (const std::string& name : stale) Make(folder / name, "debris");
  for (const std::string& name : kept)
    if (name.find("fifo") == std::string::npos && name.find("link") == std::string::npos)
      Make(folder / name, "keep");
  ASSERT_EQ(::mkfifo((folder / kept[2]).c_str(), 0600), 0);
  std::filesystem::create_symlink("target", folder / kept[3]);
  const int locked = ::open((folder / kept[1]).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);
  std::vector<std::string> expected = kept;
  if (::geteuid() == 0) {  // another user's, which only root can make
    const std::string theirs = ".theirs.ansicomic-" + gone + "-ThR001";
    Make(folder / theirs, "keep");
    ASSERT_EQ(::chown((folder / theirs).c_str(), 65534, 65534), 0);
    expected.push_back(theirs);
  }
  {
    OutputSet set;
    ASSERT_NE(set.Open(folder / "new.cast"), nullptr);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> entries = folder.Entries();
    std::erase_if(entries, [](const std::string& name) { return name.starts_with(".new.cast."); });
    EXPECT_EQ(entries, expected);
  }
  ::close(locked);
  EXPECT_EQ(ReadFile(folder / "target"), "keep");
}

// Both ways of failing must end in the same state: old contents back, new files gone, and only the
// folders that the set did not make still there.
TEST(OutputSet, AFailureAnywhereLeavesOnlyWhatWasThereBefore) {
  struct Case {
    const char* what;
    bool commit;  // whether Commit() is reached (else the set is dropped, as on an error)
  };
  for (const Case c : {Case{"a rename that fails at the commit undoes the ones before", true},
                       Case{"a run that stops before its commit", false}}) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    Make(folder / "old.cast", "old bytes");
    // This folder exists before the set does, so it must survive, while "made/deeper" below it
    // must not.
    std::filesystem::create_directory(folder / "there");
    {
      // The inner block destroys the set before the checks. In the case without a commit, that is
      // the only step that can tidy up.
      OutputSet set;
      ASSERT_TRUE(set.MakeFolders(folder / "there/made/deeper"));
      OutputFile* replaced = set.Open(folder / "old.cast");
      OutputFile* made = set.Open(folder / "new.gif");
      OutputFile* doomed = set.Open(folder / "there/made/deeper/x.png");
      ASSERT_TRUE(replaced && made && doomed);
      replaced->Write("new bytes");
      made->Write("gif");
      if (c.commit) {
        // The last file's folder goes away under it, so its rename fails after the others.
        const std::string temporary = doomed->WritingPath();
        std::filesystem::rename(folder / "there/made", folder / "moved");
        EXPECT_FALSE(set.Commit());
        EXPECT_NE(set.Error().find("renaming the finished file into place"), std::string::npos)
            << set.Error();
        // The test moved this folder itself, so it also removes it; otherwise it would count as a
        // leftover below.
        std::filesystem::remove_all(folder / "moved");
      }
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"old.cast", "there"}));
    EXPECT_EQ(ReadFile(folder / "old.cast"), "old bytes");
    EXPECT_TRUE(std::filesystem::is_empty(folder / "there"));
  }
}

TEST(OutputSet, MessagesNameThePathTheStepAndTheSystemsReason) {
  TempFolder folder;
  Make(folder / "file", "x");
  struct Case {
    const char* what;
    std::string folder_to_make;  // empty: open `path` as a file
    std::string path;
    std::string message;
  };
  // Each message gives the path asked for, then the step that failed, then the reason. The /
  // operator binds tighter than +, so every folder / "name" is a whole path before it is joined to
  // the text. The last two cases need a Linux /proc.
  const Case cases[] = {
      {"a missing folder", "", folder / "missing/a.gif",
       "cannot write " + folder / "missing/a.gif" + ": making a temporary file in " +
           folder / "missing" + ": No such file or directory"},
      {"a folder", "", folder.Path(),
       "cannot write " + folder.Path() + ": it is a folder: Is a directory"},
      {"a folder under a plain file", folder / "file/frames", "",
       "cannot write " + folder / "file/frames" + ": opening " + folder / "file" +
           " as a folder: Not a directory"},
      {"the kernel's proc file system", "", "/proc/version",
       "cannot write /proc/version: making a temporary file in /proc: /proc is the kernel's proc "
       "file system, which takes no new files"},
      {"a folder in the proc file system", "/proc/frames", "",
       "cannot write /proc/frames: making the folder /proc/frames: /proc is the kernel's proc "
       "file system, which takes no new files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputSet set;
    if (c.folder_to_make.empty())
      EXPECT_EQ(set.Open(c.path), nullptr);
    else
      EXPECT_FALSE(set.MakeFolders(c.folder_to_make));
    EXPECT_EQ(set.Error(), c.message);
  }
  // None of the failed attempts may leave a temporary file or a half-made folder behind.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"file"});
}

// A megabyte is far more than a pipe holds by default, so the non-blocking end refuses bytes part
// of the way through, and the function has to wait and carry on from where it stopped.
TEST(WriteUntilDone, DeliversEveryByteThroughAFullNonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::string bytes(1 << 20, '\0');
  // As 7 is odd, the pattern runs through all 256 byte values before it repeats, so a short piece
  // lost, doubled or moved changes the result.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::string received;
  // The reader must run beside the writer: with nobody emptying the pipe, the write could never
  // finish.
  std::thread reader([&] {
    char block[4096];
    ssize_t got = 0;
    while ((got = ::read(ends[0], block, sizeof block)) > 0)
      received.append(block, static_cast<std::size_t>(got));
  });
  EXPECT_EQ(WriteUntilDone(ends[1], bytes), 0);
  ::close(ends[1]);
  // The write end has to be closed before this, since the reader's loop ends only when read
  // reports the end of the pipe. The join also makes it right to look at the received bytes from
  // this thread.
  reader.join();
  ::close(ends[0]);
  // Compared as a bool, so that a failure does not print two megabytes.
  EXPECT_TRUE(received == bytes);
  // The descriptor is closed by now, and the error number of the failed write comes back as the
  // result.
  EXPECT_EQ(WriteUntilDone(ends[1], "x"), EBADF);
}

}  // namespace
}  // namespace ansicomic::testing
