// A platform that passes every call on to another one: the base of a wrapper that watches or
// adds to a few of the calls (the window's screenshot, the recorder's speaker, a test's person
// at the keyboard) and overrides only those.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ansicomic {

class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

  void Present(const Frame& frame) override;
  PlatformTime Now() override;
  void WaitUntil(PlatformTime deadline, InputSink& input) override;
  void WaitForInput(InputSink& input) override;
  void PollInput(InputSink& input) override;
  void Tone(std::uint16_t freq_hz) override;
  void Silence() override;
  void Beep() override;

 protected:
  Platform& Inner() const { return inner_; }

 private:
  Platform& inner_;
};

}  // namespace ansicomic
