/*
 * Replaces a file in one step: the bytes go to a temporary file beside the target, which is
 * renamed over it only after the mode, the writing and the close have all succeeded. On failure
 * the temporary file is removed, the target is left alone and the system's error text is returned;
 * an empty string means success.
 */
#include "show/record/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ansicomic {

namespace {

// DIR/.NAME.XXXXXX beside `path`, for mkstemp.
std::vector<char> TemporaryPattern(const std::string& path) {
  // "out/a.txt" gives "out/.a.txt.XXXXXX"; staying in the same folder matters because rename
  // cannot cross file systems.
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
    // write may take fewer bytes than offered, so the loop goes on with the remainder.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// mkstemp makes the file private (0600); the finished file gets the usual 0666 less the umask.
mode_t UsualFileMode() {
  // The umask can be read only by setting it, hence the second call that puts it back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string WriteFileWhole(const std::string& path, std::string_view bytes) {
  std::vector<char> temporary = TemporaryPattern(path);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  bool ok = ::fchmod(fd, UsualFileMode()) == 0 && WriteAll(fd, bytes);
  // Saved now because the later close and unlink may overwrite errno.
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
