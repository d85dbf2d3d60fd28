// A person at a real back end who answers at once whenever the show waits: space as soon as a
// pause prompt shows and whenever the show waits for a key. Wraps the back end's platform, notes
// when each prompt first came (on the back end's clock) and how long the waits for keys took.
// After `pauses_to_watch` prompts, if set, it asks for a break instead, so the show ends there.
#pragma once

#include <chrono>
#include <vector>

#include "harness/autopilot.h"
#include "platform/platform.h"
#include "platform/shared/forwarding_platform.h"

namespace ansicomic::testing {

class PromptAnswerer final : public ForwardingPlatform {
 public:
  explicit PromptAnswerer(Platform& inner, int pauses_to_watch = 0)
      : ForwardingPlatform(inner), pauses_to_watch_(pauses_to_watch) {}

  const std::vector<PlatformTime>& pauses() const { return pauses_; }
  PlatformTime key_waits() const { return key_waits_; }

  void Present(const Frame& frame) override {
    Inner().Present(frame);
    const bool pause = Autopilot::PauseShowing(frame);
    if (pause && !pause_showing_) {
      pauses_.push_back(Inner().Now());
      answer_due_ = true;
    }
    pause_showing_ = pause;
  }
  void WaitUntil(PlatformTime deadline, InputSink& input) override {
    Answer(input);
    Inner().WaitUntil(deadline, input);
  }
  void WaitForInput(InputSink& input) override {
    const PlatformTime start = Inner().Now();
    Inner().PollInput(input);
    answer_due_ = true;
    Answer(input);
    key_waits_ += Inner().Now() - start;
  }
  void PollInput(InputSink& input) override {
    Answer(input);
    Inner().PollInput(input);
  }

 private:
  void Answer(InputSink& input) {
    if (!answer_due_) return;
    answer_due_ = false;
    if (pauses_to_watch_ > 0 && static_cast<int>(pauses_.size()) >= pauses_to_watch_) {
      input.RequestBreak();
    } else {
      input.PushKey(' ');
    }
  }

  int pauses_to_watch_;
  std::vector<PlatformTime> pauses_;
  PlatformTime key_waits_{0};
  bool pause_showing_ = false;
  bool answer_due_ = false;
};

}  // namespace ansicomic::testing
