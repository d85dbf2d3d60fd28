#include "record/frame_sampler.h"

#include <algorithm>

#include "pixels/rasteriser.h"
#include "vga/colour.h"

namespace ansicomic {

namespace {

bool SamePicture(const SampledPicture& a, const SampledPicture& b) {
  return a.blink_phase_on == b.blink_phase_on && a.cursor_phase_on == b.cursor_phase_on &&
         a.frame == b.frame;
}

// A frame without blinking cells, or without a visible cursor, looks the same in either phase;
// its phase is fixed, so that it never seems to change.
SampledPicture PictureAt(const Frame& frame, PlatformTime at) {
  SampledPicture picture{frame, true, true};
  if (AnyCellBlinks(frame)) picture.blink_phase_on = BlinkPhaseOn(at.count());
  if (frame.cursor_shape.Visible()) picture.cursor_phase_on = CursorPhaseOn(at.count());
  return picture;
}

}  // namespace

FrameSampler::FrameSampler(long long ticks_per_second, long long min_ticks, ShowHook show)
    : ticks_per_second_(ticks_per_second),
      min_ticks_(std::max(min_ticks, 1LL)),
      show_(std::move(show)) {}

PlatformTime FrameSampler::TickTime(long long tick) const {
  return PlatformTime(tick * 1000000 / ticks_per_second_);
}

long long FrameSampler::CeilTick(PlatformTime at) const {
  long long tick = at.count() * ticks_per_second_ / 1000000;
  while (TickTime(tick) < at) ++tick;
  while (tick > 0 && TickTime(tick - 1) >= at) --tick;
  return tick;
}

void FrameSampler::PhaseChangesBefore(PlatformTime at) {
  if (!started_) return;
  const bool blinks = AnyCellBlinks(current_);
  const bool cursor = current_.cursor_shape.Visible();
  if (!blinks && !cursor) return;
  for (;;) {
    long long next = PlatformTime::max().count();
    if (blinks) next = std::min(next, NextPhaseStartUs(current_at_.count(), kBlinkHalfPeriodUs));
    if (cursor) next = std::min(next, NextPhaseStartUs(current_at_.count(), kCursorHalfPeriodUs));
    if (next >= at.count()) return;
    current_at_ = PlatformTime(next);
    Apply(PictureAt(current_, current_at_), current_at_);
  }
}

void FrameSampler::Present(const Frame& frame, PlatformTime at) {
  PhaseChangesBefore(at);
  current_ = frame;
  current_at_ = at;
  Apply(PictureAt(frame, at), at);
}

// Decides the picture that starts before `tick`, if one is due: the one waiting starts as soon
// as both it has appeared and the open one has lasted long enough.
void FrameSampler::Settle(long long tick) {
  if (!pending_) return;
  const long long next = std::max(open_.tick + min_ticks_, latest_.tick);
  if (next < tick) OpenLatest();
}

// The picture waiting starts now, at the earliest tick it may.
void FrameSampler::OpenLatest() {
  const long long next = std::max(open_.tick + min_ticks_, latest_.tick);
  show_(open_.picture, open_.tick, next);
  open_ = latest_;
  open_.tick = next;
  pending_ = false;
}

// Whether the picture waiting must be shown after the open one, rather than instead of it:
// the open one is a snapshot, or would last long enough.
bool FrameSampler::LatestFollowsOpen() const {
  return open_.held || latest_.tick - open_.tick >= min_ticks_;
}

void FrameSampler::Apply(const SampledPicture& picture, PlatformTime at) {
  if (!started_) {
    open_ = {picture, 0, false};
    started_ = true;
    return;
  }
  const long long tick = CeilTick(at);
  Settle(tick);
  if (pending_ && latest_.held) OpenLatest();  // a snapshot waiting is never replaced
  if (tick <= open_.tick && !open_.held) {
    open_.picture = picture;  // what the display shows at that tick
    pending_ = false;
    return;
  }
  if (pending_)
    latest_.picture = picture;  // still waiting: the newer picture takes its place
  else
    latest_ = {picture, tick, false};
  pending_ = !SamePicture(picture, open_.picture);
}

void FrameSampler::Hold() {
  if (!started_) return;
  if (!pending_) {
    open_.held = true;
  } else if (LatestFollowsOpen()) {
    latest_.held = true;
  } else {
    // The open picture would be too short to show before this one: this one takes its place.
    open_.picture = latest_.picture;
    open_.held = true;
    pending_ = false;
  }
}

void FrameSampler::End(PlatformTime at) {
  if (!started_) return;
  PhaseChangesBefore(at);
  const long long end_tick = CeilTick(at);
  Settle(end_tick);
  if (pending_) {
    // The last picture would start only at the end or after it: it still has to be seen.
    if (LatestFollowsOpen()) {
      OpenLatest();
    } else {
      open_.picture = latest_.picture;
      pending_ = false;
    }
  }
  show_(open_.picture, open_.tick, std::max(end_tick, open_.tick + min_ticks_));
  started_ = false;
}

}  // namespace ansicomic
