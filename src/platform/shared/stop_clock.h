// The clock of a back end on a real display (terminal, window): the steady clock from the
// platform's start, less the time the program stood stopped (Ctrl-Z, SIGSTOP), so that a stopped
// show goes on where it stopped instead of rushing to catch up.
//
// A stop from outside shows only when it ends, as a SIGCONT: its handler notes the moment
// (NoteContinue), and the clock takes the note in whenever it is read at work and after every
// sleep, with StopAccount's estimate of when the stop began (stop_estimate.h). The notes are
// taken on the thread that reads the clock, as StopAccount requires.
#pragma once

#include <chrono>
#include <optional>

#include "platform/platform.h"
#include "platform/shared/stop_estimate.h"

namespace ansicomic {

// Installs a SIGCONT handler that only calls NoteContinue, for a back end with no handler of
// its own (continuing is still the default action's work). A SIGCONT ignored at start stays so.
void WatchForContinue();

// Notes that the process has just been continued; async-signal-safe, for a SIGCONT handler.
void NoteContinue();

// When the process was last continued, on the steady clock, if it was since the last call.
std::optional<std::chrono::steady_clock::time_point> TakeContinue();

class StopClock {
 public:
  using Clock = std::chrono::steady_clock;

  StopClock() { Restart(); }

  // Starts again from zero, now.
  void Restart();

  // The time since the start less the time stopped, a continue noted since the last reading
  // taken in first.
  PlatformTime Now();

  // When, on the steady clock, this clock reads `time`, as the stops stand now.
  Clock::time_point TimeOf(PlatformTime time) const { return start_ + stops_.Total() + time; }

  // Just after a sleep that began at `sleep_began` and was planned to end at `planned_wake`.
  void Woke(Clock::time_point sleep_began, Clock::time_point planned_wake);

  // A stop that the back end made itself (its own Ctrl-Z), from `stopped_at` until now: the
  // continue that ended it is taken, and the whole stop left out.
  void StoppedSince(Clock::time_point stopped_at);

 private:
  Clock::time_point start_;
  StopAccount<Clock::time_point> stops_{Clock::time_point{}};
};

}  // namespace ansicomic
