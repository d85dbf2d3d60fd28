#include "platform/terminal/terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "files/write_all.h"

namespace ansicomic {

namespace {

// Alternate screen (saving the cursor), cursor hidden, auto-wrap off.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l";

// The undo of kEnterSequence, led by what a frame cut short by a signal may have left open: CAN
// ends an unfinished escape sequence, then synchronized output ends and the colours reset.
constexpr std::string_view kLeaveSequence = "\x18\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

termios g_saved_settings{};
int g_input_fd = -1;
int g_output_fd = -1;
std::atomic<bool> g_entered{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from signal handlers");

// Gives up on an error, since a signal handler has no one to report it to.
void WriteBestEffort(std::string_view bytes) { WriteUntilDone(g_output_fd, bytes); }

termios RawSettings(termios settings) {
  cfmakeraw(&settings);
  settings.c_cc[VMIN] = 1;  // read() is called only once poll() reports input
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

bool SaveTerminalModes(int input_fd, int output_fd) {
  if (tcgetattr(input_fd, &g_saved_settings) != 0) return false;
  g_input_fd = input_fd;
  g_output_fd = output_fd;
  return true;
}

bool EnterTerminalModes() {
  const termios raw = RawSettings(g_saved_settings);
  int result;
  do {
    result = tcsetattr(g_input_fd, TCSANOW, &raw);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  g_entered.store(true);
  WriteBestEffort(kEnterSequence);
  return true;
}

void LeaveTerminalModes() {
  if (!g_entered.exchange(false)) return;
  const int saved_errno = errno;  // a signal handler must not disturb the interrupted code's errno
  WriteBestEffort(kLeaveSequence);
  while (tcsetattr(g_input_fd, TCSANOW, &g_saved_settings) != 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

}  // namespace ansicomic
