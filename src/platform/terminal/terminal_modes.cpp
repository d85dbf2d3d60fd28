#include "platform/terminal/terminal_modes.h"

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <string_view>

#include "files/write_all.h"

namespace ansicomic {

namespace {

// Alternate screen (saving the cursor), cursor hidden, auto-wrap off.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l";

// The undo of kEnterSequence, led by what a frame cut short by a signal may have left open: CAN
// ends an unfinished escape sequence, then synchronized output ends, the colours reset and ASCII
// is selected again (after line drawing). Then the terminal's palette, where palette mode set
// it, and, where there is no alternate screen to leave, the screen cleared in the default
// colours with the cursor at the top.
constexpr std::string_view kLeaveFirst = "\x18\x1b[?2026l\x1b[0m\x1b(B";
constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";
constexpr std::string_view kLeaveLast = "\x1b[?7h\x1b[?25h\x1b[?1049l";

// Made before the first change, so that a signal handler only writes it. Room for the 16
// palette entries as a terminal gives them (OSC 4 ; 15 ; rgb:ffff/ffff/ffff ST, 29 bytes) and
// the resets.
std::array<char, 1024> g_leave_bytes{};
std::string_view g_leave_sequence;

termios g_saved_settings{};
int g_input_fd = -1;
int g_output_fd = -1;
std::atomic<bool> g_entered{false};  // the show's screen modes: the leave sequence is due
std::atomic<bool> g_raw{false};      // raw input: the saved settings are due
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

bool SaveTerminalModes(int input_fd, int output_fd, std::string_view palette_reset,
                       bool clear_on_exit) {
  if (tcgetattr(input_fd, &g_saved_settings) != 0) return false;
  g_input_fd = input_fd;
  g_output_fd = output_fd;
  PrepareLeaving(palette_reset, clear_on_exit);
  return true;
}

void PrepareLeaving(std::string_view palette_reset, bool clear_on_exit) {
  // No handler may write the bytes while they change.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::size_t length = 0;
  for (std::string_view part : {kLeaveFirst, palette_reset,
                                clear_on_exit ? kClearScreen : std::string_view{}, kLeaveLast}) {
    part = part.substr(0, g_leave_bytes.size() - length);
    std::copy(part.begin(), part.end(),
              g_leave_bytes.begin() + static_cast<std::ptrdiff_t>(length));
    length += part.size();
  }
  g_leave_sequence = std::string_view(g_leave_bytes.data(), length);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool EnterRawInput() {
  const termios raw = RawSettings(g_saved_settings);
  int result;
  do {
    result = tcsetattr(g_input_fd, TCSANOW, &raw);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  g_raw.store(true);
  return true;
}

bool EnterTerminalModes() {
  if (!EnterRawInput()) return false;
  g_entered.store(true);
  WriteBestEffort(kEnterSequence);
  return true;
}

void LeaveTerminalModes() {
  const bool screen = g_entered.exchange(false);
  if (!g_raw.exchange(false) && !screen) return;
  const int saved_errno = errno;  // a signal handler must not disturb the interrupted code's errno
  if (screen) WriteBestEffort(g_leave_sequence);
  while (tcsetattr(g_input_fd, TCSANOW, &g_saved_settings) != 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

}  // namespace ansicomic
