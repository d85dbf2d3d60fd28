#include "files/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "files/safe_text.h"
#include "files/temporary_files.h"
#include "files/unfinished_outputs.h"
#include "files/write_all.h"

namespace ansicomic {

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a link leads to, even one not made yet, so that the link stays and its target gets
// the bytes.
std::string FollowLinks(std::string path) {
  constexpr int kMostLinks = 40;
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    std::string next(target.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (next.front() != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    path = std::move(next);
  }
  return path;
}

// mkstemp makes the file private (0600); a new file gets the usual 0666 less the umask.
mode_t UsualFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The kernel's own file systems take no new files, and say so only as ENOENT or EACCES, which
// reads as if the folder were missing; their names say it better.
const char* KernelFileSystem(const std::string& folder) {
  struct statfs status {};
  if (::statfs(folder.c_str(), &status) != 0) return nullptr;
  switch (status.f_type) {
    case 0x9fa0: return "proc";
    case 0x62656572: return "sysfs";
    case 0x63677270: return "cgroup2";
    case 0x27e0eb: return "cgroup";
    case 0x64626720: return "debugfs";
    case 0x74726163: return "tracefs";
    case 0x73636673: return "securityfs";
    default: return nullptr;
  }
}

// What a file that is neither a plain file nor a folder is, for a message.
const char* NotSeekableKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

std::string CannotMakeFileReason(const std::string& folder, int error) {
  if (const char* kind = KernelFileSystem(folder))
    return folder + " is the kernel's " + kind + " file system, which takes no new files";
  return SystemReason(error);
}

int CloseKeepingError(int& fd) {
  if (fd < 0) return 0;
  const int result = ::close(fd);
  fd = -1;
  return result == 0 ? 0 : errno;
}

}  // namespace

std::string SystemReason(int error) { return std::strerror(error); }

// --- OutputFile ---

OutputFile::~OutputFile() { CloseKeepingError(fd_); }

bool OutputFile::SetFailed() const { return set_.Failed(); }

bool OutputFile::Write(std::string_view bytes) {
  if (set_.Failed()) return false;
  const int error = WriteUntilDone(fd_, bytes);
  if (error == 0) return true;
  Fail("writing", error);
  return false;
}

void OutputFile::Fail(std::string_view step, int error) { Fail(step, SystemReason(error)); }

void OutputFile::Fail(std::string_view step, std::string_view reason) {
  set_.KeepFailure("cannot write " + path_ + ": " + std::string(step) + ": " + std::string(reason));
}

int OutputFile::OpenScratch() {
  std::string folder = in_place_ ? std::string() : FolderOf(target_);
  if (folder.empty()) {
    const char* tmpdir = std::getenv("TMPDIR");
    folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  }
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Not every file system has O_TMPFILE: a named file, unlinked at once, does the same.
    std::string path;
    const auto held = unfinished_outputs::Hold();  // no signal between the two
    fd = OpenTemporaryIn(folder, "scratch", path);
    if (fd >= 0) ::unlink(path.c_str());
  }
  if (fd < 0) Fail("making a scratch file in " + folder, errno);
  return fd;
}

// --- OutputSet ---

OutputSet::~OutputSet() {
  if (!finished_) Abandon();
}

void OutputSet::KeepFailure(std::string message) {
  if (error_.empty()) error_ = SafeToShow(message);
}

bool OutputSet::MakeFolders(const std::string& folder) {
  if (Failed()) return false;
  // Each missing folder from the top down.
  std::vector<std::string> missing;
  for (std::string path = folder;; path = FolderOf(path)) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) {
        KeepFailure("cannot write " + folder + ": opening " + path +
                    " as a folder: " + SystemReason(ENOTDIR));
        return false;
      }
      break;
    }
    if (errno != ENOENT && errno != ENOTDIR) {  // ENOTDIR: a file on the way, found above
      KeepFailure("cannot write " + folder + ": looking for " + path + ": " + SystemReason(errno));
      return false;
    }
    missing.push_back(path);
    if (path == "." || path == "/") break;
  }
  // Reverse iterators here and below: clang 14 cannot build std::views::reverse over the
  // standard library of GCC 12.
  // NOLINTNEXTLINE(modernize-loop-convert)
  for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
    const auto held = unfinished_outputs::Hold();
    if (::mkdir(path->c_str(), 0777) != 0) {
      const int error = errno;
      KeepFailure("cannot write " + folder + ": making the folder " + *path + ": " +
                  CannotMakeFileReason(FolderOf(*path), error));
      return false;
    }
    unfinished_outputs::AddFolder(*path);
    made_folders_.push_back(*path);
  }
  return true;
}

OutputFile* OutputSet::Open(const std::string& path) { return Open(path, false); }

OutputFile* OutputSet::OpenSeekable(const std::string& path) { return Open(path, true); }

OutputFile* OutputSet::Open(const std::string& path, bool seekable) {
  if (Failed()) return nullptr;
  auto file = std::unique_ptr<OutputFile>(new OutputFile(*this, path));
  // What the path is, as the kernel finds it: it follows /proc's links to descriptors too
  // (/dev/stdout, /dev/fd/3), whose text ("pipe:[1234]") names no file.
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    file->Fail("it is a folder", EISDIR);
    return nullptr;
  }
  if (exists && !S_ISREG(status.st_mode) && seekable) {
    file->Fail("opening it", std::string("this output must seek, which ") +
                                 NotSeekableKind(status.st_mode) + " cannot");
    return nullptr;
  }
  if (exists && !S_ISREG(status.st_mode)) {
    file->in_place_ = true;
    file->target_ = path;
    file->writing_path_ = path;
    file->fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (file->fd_ < 0) {
      file->Fail("opening it", errno);
      return nullptr;
    }
  } else {
    file->target_ = FollowLinks(path);
    const std::string folder = FolderOf(file->target_);
    if (std::find(swept_folders_.begin(), swept_folders_.end(), folder) == swept_folders_.end()) {
      RemoveStaleTemporaries(folder);
      swept_folders_.push_back(folder);
    }
    auto held = unfinished_outputs::Hold();
    file->fd_ = OpenTemporaryIn(folder, NameOf(file->target_), file->writing_path_);
    if (file->fd_ < 0) {
      const int error = errno;
      file->Fail("making a temporary file in " + folder, CannotMakeFileReason(folder, error));
      return nullptr;
    }
    unfinished_outputs::AddFile(file->writing_path_);
    held.unlock();
    files_.push_back(std::move(file));  // from here on, Abandon() removes the temporary file
    OutputFile& added = *files_.back();
    struct stat folder_status {};
    if (::stat(folder.c_str(), &folder_status) != 0) {
      added.Fail("looking at its folder", errno);
      return nullptr;
    }
    added.folder_device_ = folder_status.st_dev;
    added.folder_inode_ = folder_status.st_ino;
    const std::string name = NameOf(added.target_);
    for (const auto& other : files_) {
      if (other.get() != &added && !other->in_place_ &&
          other->folder_device_ == added.folder_device_ &&
          other->folder_inode_ == added.folder_inode_ && NameOf(other->target_) == name) {
        added.Fail("starting it", "another output of this run goes to the same file");
        return nullptr;
      }
    }
    // A file replaced keeps its permissions: a private recording stays private.
    const mode_t mode = exists ? status.st_mode & 0777 : UsualFileMode();
    if (::fchmod(added.fd_, mode) != 0) {
      added.Fail("setting the temporary file's mode", errno);
      return nullptr;
    }
    return &added;
  }
  files_.push_back(std::move(file));
  return files_.back().get();
}

OutputFile* OutputSet::Adopt(int fd, std::string name) {
  auto file = std::unique_ptr<OutputFile>(new OutputFile(*this, std::move(name)));
  file->in_place_ = true;
  file->fd_ = ::dup(fd);
  if (file->fd_ < 0) {
    file->Fail("taking it over", errno);
    return nullptr;
  }
  files_.push_back(std::move(file));
  return files_.back().get();
}

bool OutputSet::Commit() {
  if (finished_) return !Failed();
  for (auto& file : files_) {
    const int error = CloseKeepingError(file->fd_);
    if (error != 0)
      file->Fail(file->in_place_ ? "closing it" : "finishing the temporary file", error);
  }
  if (Failed()) {
    Abandon();
    return false;
  }
  // Each file renamed into place. A file that was there already is swapped with the new one,
  // so that its old bytes sit under the temporary name until every rename has worked; if one
  // fails, the swaps are undone and the new files removed.
  struct Done {
    OutputFile* file;
    bool swapped;
  };
  std::vector<Done> done;
  const auto held = unfinished_outputs::Hold();  // a signal sees all of them renamed, or none
  for (auto& file : files_) {
    if (file->in_place_) continue;
    const char* from = file->writing_path_.c_str();
    const char* to = file->target_.c_str();
    bool swapped = false;
    int result = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (result != 0 && errno == EEXIST) {
      result = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
      swapped = result == 0;
    }
    if (result != 0 && errno == EINVAL) {
      // A file system without these renames: a plain one, which cannot be undone.
      result = ::rename(from, to);
    }
    if (result != 0) {
      file->Fail("renaming the finished file into place", errno);
      // NOLINTNEXTLINE(modernize-loop-convert)
      for (auto undo = done.rbegin(); undo != done.rend(); ++undo) {
        const char* writing = undo->file->writing_path_.c_str();
        const char* target = undo->file->target_.c_str();
        if (undo->swapped)
          ::renameat2(AT_FDCWD, writing, AT_FDCWD, target, RENAME_EXCHANGE);
        else
          ::rename(target, writing);
      }
      Abandon();
      return false;
    }
    done.push_back({file.get(), swapped});
  }
  for (const Done& d : done) {
    if (d.swapped) ::unlink(d.file->writing_path_.c_str());  // the old bytes
    unfinished_outputs::Forget(d.file->writing_path_);
  }
  for (const std::string& made : made_folders_) unfinished_outputs::Forget(made);
  finished_ = true;
  return true;
}

void OutputSet::Abandon() {
  const auto held = unfinished_outputs::Hold();
  for (auto& file : files_) {
    CloseKeepingError(file->fd_);
    if (!file->in_place_ && !file->writing_path_.empty()) {
      ::unlink(file->writing_path_.c_str());
      unfinished_outputs::Forget(file->writing_path_);
    }
  }
  // NOLINTNEXTLINE(modernize-loop-convert)
  for (auto made = made_folders_.rbegin(); made != made_folders_.rend(); ++made) {
    ::rmdir(made->c_str());
    unfinished_outputs::Forget(*made);
  }
  made_folders_.clear();
  finished_ = true;
}

std::string WriteFileWhole(const std::string& path, std::string_view bytes) {
  OutputSet set;
  OutputFile* file = set.Open(path);
  if (file != nullptr && file->Write(bytes)) set.Commit();
  return set.Error();
}

}  // namespace ansicomic
