#include "record/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ansicomic {

namespace {

// DIR/.NAME.XXXXXX beside `path`, for mkstemp.
std::vector<char> TemporaryPattern(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string pattern = folder + "." + name + ".XXXXXX";
  return {pattern.begin(), pattern.end() + 1};  // with the terminating NUL
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// mkstemp makes the file private (0600); the finished file gets the usual 0666 less the umask.
mode_t UsualFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A device or a pipe (/dev/null, a FIFO) cannot be replaced by renaming: it is written in place.
std::string WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  const bool ok = WriteAll(fd, bytes);
  const int error = errno;
  if (::close(fd) != 0 && ok) return std::strerror(errno);
  return ok ? std::string() : std::strerror(error);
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

}  // namespace

std::string WriteFileWhole(const std::string& given_path, std::string_view bytes) {
  const std::string path = FollowLinks(given_path);
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
    return WriteInPlace(path, bytes);
  std::vector<char> temporary = TemporaryPattern(path);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  bool ok = ::fchmod(fd, UsualFileMode()) == 0 && WriteAll(fd, bytes);
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.data(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) return {};
  ::unlink(temporary.data());
  return std::strerror(error);
}

}  // namespace ansicomic
