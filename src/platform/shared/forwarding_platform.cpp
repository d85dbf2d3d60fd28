/*
 * Hands each call unchanged to the wrapped platform, so a wrapper that overrides nothing behaves
 * like the one inside.
 */
#include "platform/shared/forwarding_platform.h"

namespace ansicomic {

void ForwardingPlatform::Present(const Frame& frame) { inner_.Present(frame); }
PlatformTime ForwardingPlatform::Now() { return inner_.Now(); }
// The caller's sink goes along, so input reaches it without passing through this class.
void ForwardingPlatform::WaitUntil(PlatformTime deadline, InputSink& input) {
  inner_.WaitUntil(deadline, input);
}
void ForwardingPlatform::WaitForInput(InputSink& input) { inner_.WaitForInput(input); }
void ForwardingPlatform::PollInput(InputSink& input) { inner_.PollInput(input); }
void ForwardingPlatform::Tone(std::uint16_t freq_hz) { inner_.Tone(freq_hz); }
void ForwardingPlatform::Silence() { inner_.Silence(); }
void ForwardingPlatform::Beep() { inner_.Beep(); }

}  // namespace ansicomic
