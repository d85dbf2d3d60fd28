#include "platform/terminal/terminal_modes.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <initializer_list>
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

// How long the way out waits for a terminal that takes nothing.
constexpr long long kLeaveTimeoutNs = 1'000'000'000;

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Writes `parts` one after the other, waiting at most until `give_up_ns` for the terminal to
// take them. A terminal with no room holds frames that were written before and that the way
// out makes pointless: they are thrown away once (TCOFLUSH) and the parts written again from
// the start, so that the terminal finds them as soon as it reads again, not behind those
// frames. Only write, poll, clock_gettime and tcflush: async-signal-safe.
void WriteBeforeGivingUp(std::initializer_list<std::string_view> parts, long long give_up_ns) {
  bool flushed = false;
  for (const auto* part = parts.begin(); part != parts.end();) {
    std::string_view left = *part;
    while (!left.empty()) {
      const ssize_t written = write(g_output_fd, left.data(), left.size());
      if (written > 0) {
        left.remove_prefix(static_cast<std::size_t>(written));
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return;  // gone
      if (!flushed) {
        flushed = true;
        tcflush(g_output_fd, TCOFLUSH);
        part = parts.begin();
        left = *part;
        continue;
      }
      const long long wait_ns = give_up_ns - MonotonicNs();
      if (wait_ns <= 0) return;
      pollfd room{g_output_fd, POLLOUT, 0};
      poll(&room, 1, static_cast<int>(wait_ns / 1'000'000) + 1);
    }
    ++part;
  }
}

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

void LeaveTerminalModes(std::string_view then) {
  const bool screen = g_entered.exchange(false);
  if (!g_raw.exchange(false) && !screen) return;
  const int saved_errno = errno;  // a signal handler must not disturb the interrupted code's errno
  if (screen)
    WriteBeforeGivingUp({g_leave_sequence, then}, MonotonicNs() + kLeaveTimeoutNs);
  else if (!then.empty())
    WriteBeforeGivingUp({then}, MonotonicNs() + kLeaveTimeoutNs);
  while (tcsetattr(g_input_fd, TCSANOW, &g_saved_settings) != 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

}  // namespace ansicomic
