// The files of one run, which appear whole or not at all, and all together. Each is written to
// a temporary file of a name of its own beside its destination (never a fixed name, so nothing
// of that name is clobbered and two runs never meet; temporary_files.h); Commit() renames them
// all into place. A failure anywhere, or no Commit() at all, removes every temporary file and
// every folder that this run made, and leaves the files that were already there as they were,
// byte for byte. So can a signal (unfinished_outputs.h). What a run stopped by SIGKILL left
// behind, the next run that writes into the same folder removes.
//
// A link is followed, so that the link stays and its target gets the bytes. A file that is
// replaced keeps its permissions; being a new file renamed into place, its other hard links (if
// any) keep the old bytes. A device or a pipe (/dev/null, a FIFO, a terminal) cannot be replaced
// by renaming: it is written in place.
//
// Every failure is kept as one line that names the path, the step that failed and the system's
// reason for that step, e.g. "cannot write out/show.cast: writing: No space left on device",
// with the path shown through SafeToShow.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ansicomic {

class OutputSet;

class OutputFile {
 public:
  // The path as the caller gave it, and the path the bytes go to until Commit().
  const std::string& Path() const { return path_; }
  const std::string& WritingPath() const { return writing_path_; }
  int Descriptor() const { return fd_; }
  // Written in place (a device or a pipe): not seekable, and not taken back on failure.
  bool InPlace() const { return in_place_; }

  // Whether any file of the set has failed: then the rest is work for nothing.
  bool SetFailed() const;

  // Appends `bytes`; false, with the failure kept in the set, if they could not be written.
  bool Write(std::string_view bytes);

  // Keeps a failure of this file, `step` being what was being done and `error` an errno.
  void Fail(std::string_view step, int error);
  void Fail(std::string_view step, std::string_view reason);

  // An unlinked file for scratch data that belongs with this one: beside it, or in the system's
  // temporary folder for an output written in place. -1, with the failure kept, on failure.
  int OpenScratch();

  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

 private:
  friend class OutputSet;
  OutputFile(OutputSet& set, std::string path) : set_(set), path_(std::move(path)) {}

  OutputSet& set_;
  std::string path_;
  std::string target_;        // `path_` with links followed: what Commit() replaces
  std::string writing_path_;  // the temporary file, or `target_` when written in place
  int fd_ = -1;
  bool in_place_ = false;
  // Where the target lives (its folder's device and inode, and its name), to tell two outputs
  // that would be renamed onto one file apart from two that only look alike, or look different.
  dev_t folder_device_ = 0;
  ino_t folder_inode_ = 0;
};

class OutputSet {
 public:
  OutputSet() = default;
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Makes `folder` and any missing folder above it; the ones made are removed again on failure.
  bool MakeFolders(const std::string& folder);

  // Starts the file for `path` (its folder must exist); null, with the failure kept, if it
  // cannot be made, or if another file of the set already goes to the same place (the same
  // path, a link to it, or a picture named like it), which would leave only one of the two.
  // The file belongs to the set.
  OutputFile* Open(const std::string& path);
  // The same for a file that its writer must be able to seek in: a device or a pipe fails.
  OutputFile* OpenSeekable(const std::string& path);

  // The descriptor of an output that already exists and is written in place (standard output).
  OutputFile* Adopt(int fd, std::string name);

  // Puts every file in place, or none of them. False, with the failure kept, on failure.
  bool Commit();
  // Removes what this run made. Also done by the destructor unless Commit() succeeded.
  void Abandon();

  bool Failed() const { return !error_.empty(); }
  // The first failure, as one line without the program's name; empty if none.
  const std::string& Error() const { return error_; }
  void KeepFailure(std::string message);

 private:
  OutputFile* Open(const std::string& path, bool seekable);

  std::vector<std::unique_ptr<OutputFile>> files_;
  std::vector<std::string> made_folders_;   // in the order they were made
  std::vector<std::string> swept_folders_;  // rid of stale temporary files already
  std::string error_;
  bool finished_ = false;
};

// Writes `bytes` to `path` as a set of one file. Returns an empty string on success, else the
// failure as OutputSet::Error() gives it.
std::string WriteFileWhole(const std::string& path, std::string_view bytes);

// The system's reason for `error` (an errno), as strerror gives it.
std::string SystemReason(int error);

}  // namespace ansicomic
