// The one seam between the show and the outside world. Everything that shows pixels or terminal
// cells, reads keys, tells time or makes a tone lives behind this interface; the console is its
// only caller. Back ends: memory (tests, virtual clock), terminal, window, web.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/frame.h"

namespace ansicomic {

// Time since the platform started. The memory back end's clock moves only while the console waits.
using PlatformTime = std::chrono::microseconds;

// Where a back end delivers what the user does while the console waits.
class InputSink {
 public:
  virtual void PushKey(std::uint8_t code) = 0;               // a key with a character code
  virtual void PushExtendedKey(std::uint8_t scan_code) = 0;  // read as 0, then the scan code
  virtual void RequestBreak() = 0;                           // Ctrl-C / Break

 protected:
  ~InputSink() = default;
};

// The exit code of a program ended by a break request (RequestBreak).
inline constexpr int kBreakExitCode = 255;

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows the frame. Called before every wait and at the program's end.
  virtual void Present(const Frame& frame) = 0;

  virtual PlatformTime Now() = 0;

  // Returns at `deadline` (at once if it has passed), handing input to `input` meanwhile.
  virtual void WaitUntil(PlatformTime deadline, InputSink& input) = 0;

  // Returns once at least one key or a break request has been handed to `input`.
  virtual void WaitForInput(InputSink& input) = 0;

  // Hands over input that has already arrived, without waiting.
  virtual void PollInput(InputSink& input) = 0;

  virtual void Tone(std::uint16_t freq_hz) = 0;  // a steady tone until Silence
  virtual void Silence() = 0;
  virtual void Beep() = 0;  // the console's short bell
};

// The console's bell as every back end sounds it: the pitch of the PC BIOS's beep, for a fifth of
// a second, after which a steady tone, if any, goes on.
inline constexpr std::uint16_t kBeepHz = 896;
inline constexpr PlatformTime kBeepDuration = std::chrono::milliseconds(200);

}  // namespace ansicomic
