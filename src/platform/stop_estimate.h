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

}  // namespace ansicomic
