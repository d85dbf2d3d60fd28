/*
 * Makes temporary files whose names carry their writer's process id, and removes those left by
 * processes that are gone. OpenTemporaryIn builds the name and keeps a lock through the returned
 * descriptor; RemoveStaleTemporaries reads the id back with WriterOf, so the name's form must
 * change in both together.
 */
#include "files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace ansicomic {

namespace {

constexpr std::string_view kMark = ".ansicomic-";
constexpr std::size_t kRandomLength = 6;  // mkostemp's XXXXXX

// The process id in a name of this naming, or nothing for any other name.
std::optional<pid_t> WriterOf(std::string_view name) {
  // The last mark counts, since the output's own name may contain one too:
  // ".show.cast.ansicomic-4711-aB3xYz" leaves "4711-aB3xYz", so the writer is 4711.
  const std::size_t mark = name.rfind(kMark);
  if (name.size() < 2 || name.front() != '.' || mark == std::string_view::npos || mark == 0)
    return std::nullopt;
  std::string_view rest = name.substr(mark + kMark.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || rest.size() - dash - 1 != kRandomLength)
    return std::nullopt;
  for (const char ch : rest.substr(dash + 1))
    if (!(ch >= 'a' && ch <= 'z') && !(ch >= 'A' && ch <= 'Z') && !(ch >= '0' && ch <= '9'))
      return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (error != std::errc() || end != rest.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

// Signal 0 only tests for the process. EPERM means that it exists under another user, so ESRCH
// alone counts as gone.
bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int OpenTemporaryIn(const std::string& folder, const std::string& name, std::string& path) {
  std::string pattern = (folder == "/" ? "/" : folder + "/") + "." + name + std::string(kMark) +
                        std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // A file system without locks still takes the file: the process id alone then tells.
  ::flock(fd, LOCK_EX | LOCK_NB);
  path = std::move(pattern);
  return fd;
}

void RemoveStaleTemporaries(const std::string& folder) {
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  const int folder_fd = ::dirfd(entries);
  while (const dirent* entry = ::readdir(entries)) {
    const std::optional<pid_t> writer = WriterOf(entry->d_name);
    if (!writer || *writer == ::getpid() || !ProcessIsGone(*writer)) continue;
    struct stat status {};
    if (::fstatat(folder_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
      continue;
    const int fd =
        ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    // The name may lead to another file since fstatat, hence the comparison of inode and device. A
    // lock still held means a live writer, even one whose process id is not visible here, as from
    // another container.
    if (::fstat(fd, &opened) == 0 && opened.st_ino == status.st_ino &&
        opened.st_dev == status.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(folder_fd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(entries);
}

}  // namespace ansicomic
