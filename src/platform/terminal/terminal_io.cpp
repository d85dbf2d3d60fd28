/*
 * Turns the results of system calls on the terminal into plain values or TerminalLost, so that
 * callers need not look at errno.
 */
#include "platform/terminal/terminal_io.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "files/write_all.h"
#include "platform/frame.h"

namespace ansicomic {

void WriteAll(int fd, std::string_view bytes) {
  if (WriteUntilDone(fd, bytes) != 0) throw TerminalLost{};
}

// `buffer` must not be empty: a read of zero bytes returns 0, which counts here as end of input.
std::span<const std::uint8_t> ReadAvailable(int fd, std::span<std::uint8_t> buffer) {
  const ssize_t got = read(fd, buffer.data(), buffer.size());
  if (got > 0) return buffer.first(static_cast<std::size_t>(got));
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return {};
  throw TerminalLost{};  // end of input or an error: the terminal is gone
}

TerminalSize QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {kScreenColumns, kScreenRows};
  }
  return {size.ws_col, size.ws_row};
}

}  // namespace ansicomic
