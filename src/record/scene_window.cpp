/*
 * Moves from before the wanted scene to inside it to after it, never back, and forwards events to
 * the inner sink on the scene's own clock.
 */
#include "record/scene_window.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace ansicomic {

void SceneWindow::SceneStarted(PlatformTime at, int scene) {
  if (state_ == State::kBefore && scene == scene_) {
    state_ = State::kInside;
    start_ = at;
    inner_.SceneStarted(PlatformTime(0), scene);
    // A tone begun earlier has no change of its own inside the scene, so it is sounded again at
    // time 0.
    if (sounding_hz_ != 0) inner_.Sound(PlatformTime(0), sounding_hz_);
  } else if (state_ == State::kInside) {
    state_ = State::kAfter;
    end_ = at;
  }
}

void SceneWindow::Sound(PlatformTime at, std::uint16_t freq_hz) {
  sounding_hz_ = freq_hz;
  if (state_ == State::kInside) inner_.Sound(at - start_, freq_hz);
}

void SceneWindow::Snap(const Snapshot& snapshot) {
  if (state_ != State::kInside) return;
  Snapshot shifted = snapshot;
  shifted.at -= start_;
  inner_.Snap(shifted);
}

// A cue that runs into the scene from before, or on past its end, keeps the part inside.
void SceneWindow::Captions(std::span<const StoryCue> cues) {
  if (state_ == State::kBefore) return;
  const std::int64_t from = StoryMilliseconds(start_);
  const std::int64_t to =
      state_ == State::kAfter ? StoryMilliseconds(end_) : std::numeric_limits<std::int64_t>::max();
  std::vector<StoryCue> inside;
  for (const StoryCue& cue : cues) {
    // For a scene from 10,000 to 25,000 ms, a cue from 8,000 to 12,000 becomes 0 to 2,000, and one
    // that only touches an edge is dropped.
    const std::int64_t start = std::max(cue.start_ms, from), end = std::min(cue.end_ms, to);
    if (end <= start) continue;
    inside.push_back(cue);
    inside.back().start_ms = start - from;
    inside.back().end_ms = end - from;
  }
  inner_.Captions(inside);
}

void SceneWindow::End(PlatformTime at) {
  // If the scene never started, the inner sink hears of no end at all; otherwise it hears of it
  // once.
  if (state_ == State::kBefore || ended_) return;
  inner_.End((state_ == State::kAfter ? end_ : at) - start_);
  ended_ = true;
}

}  // namespace ansicomic
