/*
 * Forwards events to the inner sink between two scene starts, shifting their times. The state only
 * moves from before to inside to after, so the inner sink gets one End at most.
 */
#include "record/scene_window.h"

namespace ansicomic {

void SceneWindow::SceneStarted(PlatformTime at, int scene) {
  if (state_ == State::kBefore && scene == scene_) {
    state_ = State::kInside;
    start_ = at;
    inner_.SceneStarted(PlatformTime(0), scene);
    // A tone begun before the scene would otherwise be missing from it.
    if (sounding_hz_ != 0) inner_.Sound(PlatformTime(0), sounding_hz_);
  } else if (state_ == State::kInside) {
    state_ = State::kAfter;
    inner_.End(at - start_);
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

void SceneWindow::End(PlatformTime at) {
  if (state_ != State::kInside) return;
  inner_.End(at - start_);
  state_ = State::kAfter;
}

}  // namespace ansicomic
