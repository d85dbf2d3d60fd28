/*
 * Gets a separate descriptor for a terminal and turns the results of system calls on it into byte
 * counts, spans or TerminalLost. Opening tries two paths and accepts one only if SameTerminal
 * confirms the device. Reads and writes treat a full or interrupted terminal as normal and throw
 * on other failures.
 */
#include "platform/terminal/terminal_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/frame.h"

namespace ansicomic {

namespace {

// `path` opened for writing without blocking, if it is the terminal that `fd` is open on.
int OpenIfSameTerminal(const char* path, int fd) {
  const int opened = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (opened >= 0 && !SameTerminal(opened, fd)) {
    close(opened);
    return -1;
  }
  return opened;
}

}  // namespace

int OpenTerminalForWriting(int fd) {
  std::array<char, 256> name{};
  if (ttyname_r(fd, name.data(), name.size()) == 0) {
    const int opened = OpenIfSameTerminal(name.data(), fd);
    if (opened >= 0) return opened;
  }
  // Without the device in /dev (a container, a chroot), the process's own view of it.
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  // Opening through /proc makes a new open file description, so O_NONBLOCK stays off `fd`; the
  // duplicate below shares its flags.
  const int opened = OpenIfSameTerminal(own.c_str(), fd);
  return opened >= 0 ? opened : fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// With 100 bytes, 60 taken and then EAGAIN, this returns 60; the caller resumes from there.
std::size_t WriteWhatFits(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      // A write of 0 sets no errno, so EIO stands in.
      throw TerminalLost{written == 0 ? EIO : errno};
    }
  }
  return done;
}

// Compares device numbers, not paths; st_rdev means something only for device files, hence
// S_ISCHR.
bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

// `buffer` must not be empty: a zero-length read returns 0, which counts as end of input.
std::span<const std::uint8_t> ReadAvailable(int fd, std::span<std::uint8_t> buffer) {
  const ssize_t got = read(fd, buffer.data(), buffer.size());
  if (got > 0) return buffer.first(static_cast<std::size_t>(got));
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return {};
  throw TerminalLost{got == 0 ? 0 : errno};  // end of input or an error: the terminal is gone
}

TerminalSize QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {kScreenColumns, kScreenRows};
  }
  return {size.ws_col, size.ws_row};
}

}  // namespace ansicomic
