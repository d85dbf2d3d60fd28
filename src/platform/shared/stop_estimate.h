// How long the program stood stopped by a signal it cannot see coming (SIGSTOP), for a back end
// that learns of the stop only when it is continued (SIGCONT), so that the show's clock can leave
// that time out and the story goes on where it was.
//
// The stop began at some moment after the back end was last seen running. If it was asleep in a
// wait, that is anywhere in the sleep; back ends cut their sleeps into slices of at most
// kLongestSleep so that the middle of the slice, which is taken, is never far off. If the
// continue came before the sleep began, the stop caught it at work just after its previous
// wake-up.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace ansicomic {

inline constexpr std::chrono::milliseconds kLongestSleep{50};

template <class TimePoint>
typename TimePoint::duration TimeStopped(TimePoint previous_wake, TimePoint sleep_began,
                                         TimePoint planned_wake, TimePoint continued_at) {
  TimePoint stop_began = previous_wake;
  if (continued_at >= sleep_began) {
    const TimePoint latest = std::max(sleep_began, std::min(planned_wake, continued_at));
    stop_began = sleep_began + (latest - sleep_began) / 2;
  }
  return std::max(typename TimePoint::duration{0}, continued_at - stop_began);
}

// The time stopped so far, for a back end that takes in each continue as soon as it sees one:
// after every sleep and whenever its clock is read at work. The clock must never be read with a
// continue not yet taken in: it would show the whole stop as time gone by, which the console takes
// for a wait come late, lets go and starts its next wait from; taken in later, the same stop would
// then hold the show back a second time.
//
// Each call gives the time read just before the back end took the continue (if one had come) from
// its signal handler. The handler must run on the thread that reads the clock: a continued thread
// runs its handler before anything else, so a continue later than that reading came after it.
template <class TimePoint>
class StopAccount {
 public:
  using Duration = typename TimePoint::duration;

  explicit StopAccount(TimePoint now) : running_at_(now) {}

  // At work.
  void Working(TimePoint now, std::optional<TimePoint> continued_at) {
    if (continued_at) {
      // A continue after `now`: the stop began after it; else after the last time seen running.
      const TimePoint stop_began = *continued_at > now ? now : running_at_;
      stopped_ += std::max(Duration{0}, *continued_at - stop_began);
    }
    running_at_ = continued_at ? std::max(now, *continued_at) : now;
  }

  // Just after a sleep from `sleep_began`, planned to end at `planned_wake`.
  void Woke(TimePoint sleep_began, TimePoint planned_wake, TimePoint now,
            std::optional<TimePoint> continued_at) {
    if (continued_at && *continued_at <= now) {
      stopped_ += TimeStopped(running_at_, sleep_began, planned_wake, *continued_at);
      running_at_ = now;
    } else {
      Working(now, continued_at);  // nothing came, or the stop began after the wake
    }
  }

  // A stop that the back end made itself, from `stopped_at` until `continued_at`.
  void Stopped(TimePoint stopped_at, TimePoint continued_at) {
    stopped_ += continued_at - stopped_at;
    running_at_ = continued_at;
  }

  Duration Total() const { return stopped_; }

 private:
  TimePoint running_at_;  // the last time the back end was seen running with no continue to take
  Duration stopped_{0};
};

}  // namespace ansicomic
