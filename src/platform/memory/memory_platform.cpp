/*
 * Plays scheduled input into the console's sink on a virtual clock. Inputs sit in one time-ordered
 * list; both waits and the poll hand over the due ones through DeliverUntil, which moves the clock
 * along. Presenting keeps a copy of the frame and then runs the hook, which can schedule more
 * input.
 */
#include "platform/memory/memory_platform.h"

#include <algorithm>
#include <stdexcept>

namespace ansicomic {

MemoryPlatform::MemoryPlatform() { inputs_.reserve(kInputCapacity); }

void MemoryPlatform::ScheduleKey(PlatformTime at, std::uint8_t code) {
  Schedule({at, InputEvent::Key(code)});
}

void MemoryPlatform::ScheduleExtendedKey(PlatformTime at, std::uint8_t scan_code) {
  Schedule({at, InputEvent::ExtendedKey(scan_code)});
}

void MemoryPlatform::ScheduleBreak(PlatformTime at) { Schedule({at, InputEvent::Break()}); }

void MemoryPlatform::Schedule(ScheduledInput input) {
  // Inserting after equal times keeps keys for the same moment in scheduling order.
  const auto later =
      std::upper_bound(inputs_.begin(), inputs_.end(), input.at,
                       [](PlatformTime at, const ScheduledInput& other) { return at < other.at; });
  inputs_.insert(later, input);
}

void MemoryPlatform::Present(const Frame& frame) {
  last_frame_ = frame;
  ++present_count_;
  if (on_present_) on_present_(last_frame_, *this);
}

bool MemoryPlatform::DeliverUntil(PlatformTime until, InputSink& input) {
  std::size_t delivered = 0;
  while (delivered < inputs_.size() && inputs_[delivered].at <= until) {
    const ScheduledInput& next = inputs_[delivered++];
    // Late input never turns the clock back: a key for 3 ms met at 10 ms leaves it at 10.
    now_ = std::max(now_, next.at);
    Deliver(next.event, input);
  }
  inputs_.erase(inputs_.begin(), inputs_.begin() + static_cast<std::ptrdiff_t>(delivered));
  return delivered > 0;
}

void MemoryPlatform::WaitUntil(PlatformTime deadline, InputSink& input) {
  DeliverUntil(deadline, input);
  now_ = std::max(now_, deadline);
}

void MemoryPlatform::WaitForInput(InputSink& input) {
  if (inputs_.empty() && on_starved_) on_starved_(*this);
  if (inputs_.empty()) throw std::logic_error("the console waits for a key, and none is scheduled");
  const PlatformTime start = now_;
  // Overdue input adds no waiting time; keys sharing the first one's time go over together.
  DeliverUntil(std::max(now_, inputs_.front().at), input);
  key_wait_time_ += now_ - start;
}

void MemoryPlatform::PollInput(InputSink& input) { DeliverUntil(now_, input); }

void MemoryPlatform::Tone(std::uint16_t freq_hz) {
  tone_hz_ = freq_hz;
  ++tone_count_;
}

}  // namespace ansicomic
