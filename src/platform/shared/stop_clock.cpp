#include "platform/shared/stop_clock.h"

#include <signal.h>
#include <time.h>

#include <atomic>

namespace ansicomic {

namespace {

// When the process was last continued, in CLOCK_MONOTONIC nanoseconds, the steady clock's own;
// 0 once taken.
std::atomic<long long> g_continued_at_ns{0};
static_assert(std::atomic<long long>::is_always_lock_free, "written from a signal handler");

void OnContinue(int) { NoteContinue(); }

}  // namespace

void NoteContinue() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe, unlike the C++ clock
  g_continued_at_ns.store(static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
}

std::optional<std::chrono::steady_clock::time_point> TakeContinue() {
  const long long continued_at_ns = g_continued_at_ns.exchange(0);
  if (continued_at_ns == 0) return std::nullopt;
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(continued_at_ns));
}

void WatchForContinue() {
  struct sigaction current {};
  if (sigaction(SIGCONT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnContinue;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCONT, &action, nullptr);
}

void StopClock::Restart() {
  start_ = Clock::now();
  stops_ = StopAccount<Clock::time_point>(start_);
}

PlatformTime StopClock::Now() {
  // A continue that came while at work is taken in before the clock is read: a clock that showed
  // the whole stop as time gone by would have the console let a late wait go and start the next
  // one from there, and the stop, taken in at the next wake, would hold the show back again.
  Clock::time_point now = Clock::now();
  const std::optional<Clock::time_point> continued_at = TakeContinue();
  stops_.Working(now, continued_at);
  if (continued_at) now = Clock::now();  // `now` may be from before the stop
  return std::chrono::duration_cast<PlatformTime>(now - start_ - stops_.Total());
}

void StopClock::Woke(Clock::time_point sleep_began, Clock::time_point planned_wake) {
  // Whether the sleep ended with a timeout, an event or a signal, a continue that came meanwhile
  // is taken in now, before the clock is read again.
  const Clock::time_point woke = Clock::now();  // read before the continue is taken
  stops_.Woke(sleep_began, planned_wake, woke, TakeContinue());
}

void StopClock::StoppedSince(Clock::time_point stopped_at) {
  TakeContinue();  // the SIGCONT that ended this stop, measured here in full
  stops_.Stopped(stopped_at, Clock::now());
}

}  // namespace ansicomic
