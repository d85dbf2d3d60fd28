// The signals of a full-screen program. Those that end it (SIGTERM, SIGHUP, SIGQUIT and the fatal
// ones) restore the terminal in the handler and then take their default action, so the exit
// status still names the signal. Those that the show must act on (SIGINT, SIGWINCH, SIGTSTP,
// SIGCONT) are only noted and wake the platform through a self-pipe; the platform acts on them
// between two frames; the moment of a SIGCONT goes to the show's clock (stop_clock.h). SIGPIPE is
// ignored: a closed terminal shows as a failed write.
#pragma once

#include <cstdint>

namespace ansicomic {

enum SignalEvent : std::uint8_t {
  kSignalInterrupt = 1 << 0,  // SIGINT: a break request from outside
  kSignalResize = 1 << 1,     // SIGWINCH
  kSignalSuspend = 1 << 2,    // SIGTSTP from outside
  kSignalContinue = 1 << 3,   // SIGCONT
};

// Installs the handlers and creates the self-pipe. Signals ignored at start (as nohup leaves
// SIGHUP) stay ignored. Returns false when the pipe cannot be made.
bool InstallSignalHandlers();

// The read end of the self-pipe: readable once a noted signal has come.
int SignalWakeFd();

// The SignalEvent bits noted since the last call, emptying the self-pipe.
std::uint8_t TakeSignalEvents();

// Drops noted events of the kinds in `events` (a SIGCONT that our own suspend has dealt with).
void ForgetSignalEvents(std::uint8_t events);

// Stops the process as SIGTSTP does by default and returns once it has been continued.
void StopProcess();

}  // namespace ansicomic
