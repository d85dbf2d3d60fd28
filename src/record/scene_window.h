// One scene of the show on its own: passes on to another sink only what happens from the start
// of scene `scene` to the start of the next (or the end of the show), with times counted from
// the scene's start, so that any output can hold a single scene (the README's GIF is one). The
// captions, which come at the show's end, are cut to the scene's time likewise, and so the other
// sink hears of the end only then.
#pragma once

#include "record/recorder.h"

namespace ansicomic {

class SceneWindow final : public RecordingSink {
 public:
  SceneWindow(int scene, RecordingSink& inner) : scene_(scene), inner_(inner) {}

  void Present(const Frame& frame, PlatformTime at) override {
    if (state_ == State::kInside) inner_.Present(frame, at - start_);
  }
  void KeyPressed(PlatformTime at) override {
    if (state_ == State::kInside) inner_.KeyPressed(at - start_);
  }
  void Sound(PlatformTime at, std::uint16_t freq_hz) override;
  void SceneStarted(PlatformTime at, int scene) override;
  void Snap(const Snapshot& snapshot) override;
  void Captions(std::span<const StoryCue> cues) override;
  void End(PlatformTime at) override;

  // Whether the scene was found.
  bool Seen() const { return state_ != State::kBefore; }

 private:
  enum class State { kBefore, kInside, kAfter };

  int scene_;
  RecordingSink& inner_;
  State state_ = State::kBefore;
  PlatformTime start_{0};
  PlatformTime end_{0};            // where the scene ended, once the next one has started
  bool ended_ = false;             // the other sink has heard of the end
  std::uint16_t sounding_hz_ = 0;  // what the speaker sounds now, so a scene can start with it
};

}  // namespace ansicomic
