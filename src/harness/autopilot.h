// Plays the show on the memory back end without a person: whenever the show waits for a key (a
// pause prompt on screen, or ReadKey with nothing queued) it presses one, after a chosen delay.
// Used by the dump tool's show mode, the recorder and the whole-show tests.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/memory/memory_platform.h"

namespace ansicomic {

enum class KeyWait : std::uint8_t {
  kPause,    // a pause prompt has appeared
  kReadKey,  // ReadKey found no key waiting (the final picture)
};

class Autopilot {
 public:
  // Sees each key wait at the moment it begins, before the key is scheduled.
  using KeyWaitHook = std::function<void(KeyWait, MemoryPlatform&)>;

  struct Options {
    PlatformTime key_delay{0};  // from the moment the wait begins to the key press
    std::uint8_t key = ' ';
  };

  Autopilot(Options options, KeyWaitHook on_key_wait)
      : options_(options), on_key_wait_(std::move(on_key_wait)) {}

  // Installs the autopilot's hooks on `platform`; `also_on_present` sees every frame too.
  void Attach(MemoryPlatform& platform, MemoryPlatform::PresentHook also_on_present = {});

  // Whether row 1 shows the pause prompt's word.
  static bool PauseShowing(const Frame& frame);

 private:
  void OnPresent(const Frame& frame, MemoryPlatform& platform);
  void OnStarved(MemoryPlatform& platform);
  void Press(MemoryPlatform& platform);

  Options options_;
  KeyWaitHook on_key_wait_;
  MemoryPlatform::PresentHook also_on_present_;
  bool pressed_ = false;
  PlatformTime pressed_at_{0};  // when the last key of ours is due
};

}  // namespace ansicomic
