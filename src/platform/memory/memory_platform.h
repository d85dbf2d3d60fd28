// The in-memory back end: a virtual clock that moves only while the console waits, input that a
// test schedules at chosen virtual times or supplies from a hook that sees every presented frame.
// It never sleeps, so a whole show runs in milliseconds. It allocates nothing while the show runs
// as long as fewer than kInputCapacity inputs are scheduled at once.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/input_event.h"

namespace ansicomic {

class MemoryPlatform final : public Platform {
 public:
  static constexpr std::size_t kInputCapacity = 1024;

  // Sees every presented frame, with the platform to schedule input from.
  using PresentHook = std::function<void(const Frame&, MemoryPlatform&)>;
  // Called when the console waits for a key and none is scheduled; it should schedule one (or a
  // break). If it schedules nothing the wait could never end, and the platform throws.
  using StarvedHook = std::function<void(MemoryPlatform&)>;

  MemoryPlatform();

  void ScheduleKey(PlatformTime at, std::uint8_t code);
  void ScheduleExtendedKey(PlatformTime at, std::uint8_t scan_code);
  void ScheduleBreak(PlatformTime at);
  void PressKey(std::uint8_t code) { ScheduleKey(now_, code); }

  void OnPresent(PresentHook hook) { on_present_ = std::move(hook); }
  void OnStarved(StarvedHook hook) { on_starved_ = std::move(hook); }

  // Whether scheduled input is due at or before `at` and not yet delivered.
  bool InputDueBy(PlatformTime at) const { return !inputs_.empty() && inputs_.front().at <= at; }
  const Frame& LastFrame() const { return last_frame_; }
  long long PresentCount() const { return present_count_; }
  std::uint16_t CurrentToneHz() const { return tone_hz_; }
  long long ToneCount() const { return tone_count_; }
  long long BeepCount() const { return beep_count_; }
  // Virtual time spent inside WaitForInput (waiting for keys), as opposed to delays.
  PlatformTime KeyWaitTime() const { return key_wait_time_; }

  void Present(const Frame& frame) override;
  PlatformTime Now() override { return now_; }
  void WaitUntil(PlatformTime deadline, InputSink& input) override;
  void WaitForInput(InputSink& input) override;
  void PollInput(InputSink& input) override;
  void Tone(std::uint16_t freq_hz) override;
  void Silence() override { tone_hz_ = 0; }
  void Beep() override { ++beep_count_; }

 private:
  struct ScheduledInput {
    PlatformTime at{0};
    InputEvent event;
  };

  void Schedule(ScheduledInput input);
  // Delivers every input due at or before `until`, advancing the clock to each one's time.
  bool DeliverUntil(PlatformTime until, InputSink& input);

  PlatformTime now_{0};
  PlatformTime key_wait_time_{0};
  std::vector<ScheduledInput> inputs_;  // ordered by time, then by scheduling order
  Frame last_frame_;
  long long present_count_ = 0;
  std::uint16_t tone_hz_ = 0;
  long long tone_count_ = 0;
  long long beep_count_ = 0;
  PresentHook on_present_;
  StarvedHook on_starved_;
};

}  // namespace ansicomic
