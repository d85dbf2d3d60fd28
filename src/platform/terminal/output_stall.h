// How long a terminal that stopped taking output holds the story up.
//
// Output never makes a wait block: what the terminal has no room for waits, and the frames
// presented meanwhile are dropped but the newest. That keeps a slow terminal's story on time.
// But a terminal that was keeping up and then stops for a while (its window busy, a connection
// that hangs for a moment) would come back to a story that had run on without it; so such a
// stop is a pause, as a stop of the program is: the show's clock leaves it out, the way the
// console's delays would have if the write had waited.
//
// A block, from the first write the terminal had no room for until it takes bytes again, holds
// the story up only
// - if the terminal had taken everything for kKeptUp before it: one that gives room only now
//   and then is slow, and the story goes on without it;
// - beyond kGrace, which the console's delays absorb anyway;
// - for kLongestHold at most: a terminal gone for longer comes back to the newest picture.
// After a break request nothing holds the story up any more, so that the break is acted on
// when the console's rules say, as with a terminal that keeps up.
//
// Times are the show's clock before this is taken out of it (stops of the program already left
// out), so that a stop of the program during a block is not counted twice.
#pragma once

#include <algorithm>
#include <chrono>

#include "platform/platform.h"

namespace ansicomic {

class OutputStall {
 public:
  static constexpr PlatformTime kKeptUp = std::chrono::seconds(1);
  static constexpr PlatformTime kGrace = std::chrono::milliseconds(250);
  static constexpr PlatformTime kLongestHold = std::chrono::seconds(3);

  // The terminal has no room for what waits to be written.
  void Blocked(PlatformTime now) {
    if (blocked_) return;
    blocked_ = true;
    blocked_since_ = now;
    holds_ = !released_ && now - kept_up_since_ >= kKeptUp;
  }

  // The terminal took bytes again, or what waited was dropped: the block, if any, is over.
  void Ended(PlatformTime now) {
    if (!blocked_) return;
    held_ += OpenHold(now);
    blocked_ = false;
    kept_up_since_ = now;
  }

  // A break request: from now on the story does not wait for the terminal.
  void Release(PlatformTime now) {
    held_ += OpenHold(now);
    holds_ = false;
    released_ = true;
  }

  // How far the story has been held up by `now`.
  PlatformTime HeldUp(PlatformTime now) const { return held_ + OpenHold(now); }

 private:
  PlatformTime OpenHold(PlatformTime now) const {
    if (!blocked_ || !holds_) return PlatformTime{0};
    return std::clamp(now - blocked_since_ - kGrace, PlatformTime{0}, kLongestHold);
  }

  bool blocked_ = false;
  PlatformTime blocked_since_{0};  // while blocked_
  bool holds_ = false;             // the open block holds the story up
  PlatformTime kept_up_since_{0};  // the end of the last block, or the start
  PlatformTime held_{0};           // by the blocks that have ended
  bool released_ = false;
};

}  // namespace ansicomic
