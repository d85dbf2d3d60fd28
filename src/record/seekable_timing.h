// The frames that store a video's pictures so that it seeks well. A player, or `ffmpeg -ss T`,
// starts decoding at the keyframe before T and shows the first frame at or after T; so a picture
// held longer than `longest_ticks` is stored again (a repeat costs a few bytes), and a keyframe
// comes every `keyframe_ticks` at most.
#pragma once

#include <algorithm>

namespace ansicomic {

class SeekableTiming {
 public:
  struct Slot {
    long long tick = 0;   // when the frame starts
    long long ticks = 0;  // how long it lasts
    bool keyframe = false;
  };

  SeekableTiming(long long longest_ticks, long long keyframe_ticks)
      : longest_ticks_(longest_ticks), keyframe_ticks_(keyframe_ticks) {}

  // Calls `take(slot)` for each frame of a picture shown from `start_tick` until `end_tick`,
  // in order; pictures come in order, without gaps.
  template <typename Take>
  void Split(long long start_tick, long long end_tick, Take&& take) {
    for (long long tick = start_tick; tick < end_tick;) {
      const long long until = std::min(end_tick, tick + longest_ticks_);
      // Without a keyframe here, the next one could come at `until` at the earliest.
      const bool keyframe = !started_ || until - last_keyframe_tick_ > keyframe_ticks_;
      if (keyframe) last_keyframe_tick_ = tick;
      started_ = true;
      take(Slot{tick, until - tick, keyframe});
      tick = until;
    }
  }

 private:
  long long longest_ticks_;
  long long keyframe_ticks_;
  bool started_ = false;
  long long last_keyframe_tick_ = 0;
};

}  // namespace ansicomic
