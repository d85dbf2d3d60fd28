/*
 * Hooks itself into a memory platform and schedules a key press whenever the show waits for one.
 * OnPresent spots a pause prompt in a presented frame, OnStarved answers a read that found no key,
 * and both end in Press, which remembers when its key is due so that one prompt gets one key.
 */
#include "harness/autopilot.h"

#include "console/console.h"
#include "show/story_text.h"

namespace ansicomic {

bool Autopilot::PauseShowing(const Frame& frame) {
  for (std::size_t i = 0; i < kPauseWord.size(); ++i)
    if (frame.At(kPauseColumn + static_cast<int>(i), kPauseRow).ch !=
        static_cast<std::uint8_t>(kPauseWord[i]))
      return false;
  return true;
}

void Autopilot::Attach(MemoryPlatform& platform, MemoryPlatform::PresentHook also_on_present) {
  also_on_present_ = std::move(also_on_present);
  // The hooks keep a pointer to this object, so it must stay where it is for as long as the
  // platform may call them.
  platform.OnPresent([this](const Frame& frame, MemoryPlatform& p) { OnPresent(frame, p); });
  platform.OnStarved([this](MemoryPlatform& p) { OnStarved(p); });
}

void Autopilot::OnPresent(const Frame& frame, MemoryPlatform& platform) {
  if (also_on_present_) also_on_present_(frame, platform);
  if (!PauseShowing(frame)) return;
  // A key already waiting, due now, or pressed by us and still on its way ends this prompt.
  const PlatformTime now = platform.Now();
  if (KeyQueued() || platform.InputDueBy(now) || (pressed_ && pressed_at_ > now)) return;
  if (on_key_wait_) on_key_wait_(KeyWait::kPause, platform);
  Press(platform);
}

void Autopilot::OnStarved(MemoryPlatform& platform) {
  if (on_key_wait_) on_key_wait_(KeyWait::kReadKey, platform);
  Press(platform);
}

void Autopilot::Press(MemoryPlatform& platform) {
  pressed_ = true;
  pressed_at_ = platform.Now() + options_.key_delay;
  platform.ScheduleKey(pressed_at_, options_.key);
}

}  // namespace ansicomic
