// The show's frames as a display with a clock of its own shows them, for the GIF and the video.
//
// The output's clock ticks `ticks_per_second` times a second (100 for a GIF's hundredths, 70 for
// the VGA's refresh). A frame presented at time t is first seen at the first tick at or after t,
// and each picture shown stays at least `min_ticks`: a picture that would be shorter gives way
// to what the display shows at the end of that time, so every picture is one the show really
// showed, and the outputs' timing stays within a tick or two of the show's. Blinking text and a
// visible cursor change the picture by themselves, at the VGA's blink rates, between presents.
//
// A snapshot (a title page, a key wait) must appear as it is and when it is: Hold() says that
// the frame presented last is one; it is then shown from its own tick, or, where the picture
// before it would be too short, instead of that picture.
#pragma once

#include <functional>

#include "platform/frame.h"
#include "platform/platform.h"

namespace ansicomic {

// A frame with the phases of its blinking text and its cursor.
struct SampledPicture {
  Frame frame;
  bool blink_phase_on = true;
  bool cursor_phase_on = true;
};

class FrameSampler {
 public:
  // Gets each picture with the ticks it is shown from and until, in order, without gaps.
  using ShowHook =
      std::function<void(const SampledPicture& picture, long long start_tick, long long end_tick)>;

  FrameSampler(long long ticks_per_second, long long min_ticks, ShowHook show);

  void Present(const Frame& frame, PlatformTime at);
  void Hold();
  // The show ends at `at`; the last picture is given out, lasting until then.
  void End(PlatformTime at);

  long long CeilTick(PlatformTime at) const;
  PlatformTime TickTime(long long tick) const;

 private:
  struct Shown {
    SampledPicture picture;
    long long tick = 0;
    bool held = false;
  };

  void Apply(const SampledPicture& picture, PlatformTime at);
  void Settle(long long tick);
  void OpenLatest();
  bool LatestFollowsOpen() const;
  void PhaseChangesBefore(PlatformTime at);

  long long ticks_per_second_;
  long long min_ticks_;
  ShowHook show_;
  bool started_ = false;
  Shown open_;    // the picture shown now, its end not yet known
  Shown latest_;  // the picture to show next, while `pending_`
  bool pending_ = false;
  Frame current_;  // the frame presented last, and when
  PlatformTime current_at_{0};
};

}  // namespace ansicomic
