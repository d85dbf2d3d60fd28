// What a person did, as every back end hands it to the console: a key, an extended key or the
// break request, the three things an InputSink takes. Each back end decodes its own events (a
// terminal's bytes, SDL's events, the page's key names, a test's schedule) into these and hands
// them on with Deliver.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ansicomic {

struct InputEvent {
  enum class Kind : std::uint8_t {
    kKey,          // `code` is a character code
    kExtendedKey,  // `code` is a scan code, read after a 0
    kBreak,        // Ctrl-C, Ctrl-Break, or the display closed
  };
  Kind kind = Kind::kKey;
  std::uint8_t code = 0;

  static constexpr InputEvent Key(std::uint8_t code) { return {Kind::kKey, code}; }
  static constexpr InputEvent ExtendedKey(std::uint8_t scan_code) {
    return {Kind::kExtendedKey, scan_code};
  }
  static constexpr InputEvent Break() { return {Kind::kBreak, 0}; }
  friend bool operator==(InputEvent, InputEvent) = default;
};

// Hands `event` to `sink`: PushKey, PushExtendedKey or RequestBreak.
void Deliver(InputEvent event, InputSink& sink);

}  // namespace ansicomic
