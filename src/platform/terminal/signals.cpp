#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>

#include "platform/shared/stop_clock.h"
#include "platform/terminal/terminal_modes.h"

namespace ansicomic {

namespace {

int g_wake_pipe[2] = {-1, -1};
std::atomic<std::uint8_t> g_events{0};
static_assert(std::atomic<std::uint8_t>::is_always_lock_free, "written from signal handlers");

struct NotedSignal {
  int signal_number;
  SignalEvent event;
};

constexpr NotedSignal kNotedSignals[] = {
    {SIGINT, kSignalInterrupt},
    {SIGWINCH, kSignalResize},
    {SIGTSTP, kSignalSuspend},
    {SIGCONT, kSignalContinue},
};

// Signals whose default action ends the process.
constexpr int kEndingSignals[] = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGABRT,   SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,
    SIGSYS,  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGALRM, SIGUSR1, SIGUSR2,
};

void NoteSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGCONT) NoteContinue();  // for the show's clock (stop_clock.h)
  for (const NotedSignal& noted : kNotedSignals) {
    if (noted.signal_number == signal_number) g_events.fetch_or(noted.event);
  }
  const char wake = 0;
  [[maybe_unused]] const ssize_t ignored = write(g_wake_pipe[1], &wake, 1);  // full: already awake
  errno = saved_errno;
}

// SA_RESETHAND has put back the default action; the signal stays blocked until this handler
// returns, and then the raised copy ends the process with its own status. A fault raised by
// the hardware faults again on return, now with the default action.
void RestoreAndEnd(int signal_number) {
  LeaveTerminalModes();
  raise(signal_number);
}

bool IgnoredAtStart(int signal_number) {
  struct sigaction current = {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;  // no SA_RESTART: a wait or write interrupted by a signal returns EINTR
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool InstallSignalHandlers() {
  if (pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  for (const NotedSignal& noted : kNotedSignals) {
    if (!IgnoredAtStart(noted.signal_number)) Install(noted.signal_number, NoteSignal, 0);
  }
  for (int signal_number : kEndingSignals) {
    if (!IgnoredAtStart(signal_number))
      Install(signal_number, RestoreAndEnd, static_cast<int>(SA_RESETHAND));
  }
  signal(SIGPIPE, SIG_IGN);
  return true;
}

int SignalWakeFd() { return g_wake_pipe[0]; }

std::uint8_t TakeSignalEvents() {
  char drain[64];
  while (read(g_wake_pipe[0], drain, sizeof drain) > 0) {
  }
  return g_events.exchange(0);
}

void ForgetSignalEvents(std::uint8_t events) {
  g_events.fetch_and(static_cast<std::uint8_t>(~events));
}

void StopProcess() {
  // The default action of SIGTSTP stops the process. In an orphaned process group (no shell to
  // continue it) the kernel discards the signal and this returns at once, which is right too.
  struct sigaction ours = {};
  sigaction(SIGTSTP, nullptr, &ours);
  if (ours.sa_handler == SIG_IGN) return;  // started without job control: nothing to stop for
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace ansicomic
