// The emulated display's refresh (kRefreshHz, vga/refresh.h). A back end that shows
// pictures (terminal, window) draws the newest presented frame at a refresh, and only when
// something changed since the last one it drew; presents in between only replace the frame to
// draw. So no display is asked for more than 70 pictures a second however often the console
// presents, while the console's waits still end at their own deadlines.
#pragma once

#include <algorithm>

#include "platform/platform.h"
#include "vga/refresh.h"

namespace ansicomic {

// Refreshes are counted from the platform's start: refresh n comes at n/kRefreshHz s, rounded up to
// the microsecond, so that the refresh counted at that moment is n itself.
constexpr PlatformTime RefreshTime(long long n) {
  return PlatformTime((n * 1'000'000 + kRefreshHz - 1) / kRefreshHz);
}
// The last refresh at or before `time`.
constexpr long long RefreshAtOrBefore(PlatformTime time) {
  return time.count() * kRefreshHz / 1'000'000;
}
// The first refresh at or after `time`.
constexpr long long RefreshAtOrAfter(PlatformTime time) {
  const long long n = RefreshAtOrBefore(time);
  return RefreshTime(n) == time ? n : n + 1;
}

// When a back end draws. A change (a new frame, a blink phase, a resize) asks for a drawing at
// the first refresh from then on that has not had one. A back end that wakes late draws once,
// the newest picture, and the refreshes it slept through are gone: nothing queues up.
class RefreshSchedule {
 public:
  void Changed(PlatformTime now) {
    if (pending_) return;
    pending_ = true;
    const long long next = RefreshAtOrAfter(now);
    due_ = next > last_drawn_ ? next : last_drawn_ + 1;
  }

  bool Pending() const { return pending_; }
  // When the pending drawing is due; only meaningful while Pending().
  PlatformTime Due() const { return RefreshTime(due_); }

  // Whether to draw now: something changed and its refresh has come. Counts the refresh as
  // drawn.
  bool TakeDue(PlatformTime now) {
    if (!pending_ || now < Due()) return false;
    Drawn(now);
    return true;
  }

  // A drawing made at `now` outside the schedule (a full picture the back end could not defer)
  // takes that refresh's place.
  void Drawn(PlatformTime now) {
    pending_ = false;
    last_drawn_ = std::max(last_drawn_, RefreshAtOrBefore(now));
  }

  // Starts the count again (the platform's clock has been restarted).
  void Reset() { *this = RefreshSchedule{}; }

 private:
  bool pending_ = false;
  long long due_ = 0;
  long long last_drawn_ = -1;
};

}  // namespace ansicomic
