/*
 * Feeds a buffer to write() and cuts off what each call took; EINTR retries at once, while a full
 * non-blocking descriptor waits in poll() instead of spinning, and other errors end the loop.
 */
#include "files/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace ansicomic {

int WriteUntilDone(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      return EIO;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
    } else {
      return errno;
    }
  }
  return 0;
}

}  // namespace ansicomic
