// The terminal back end: shows the console's frame through the renderer, centred in the window,
// and takes keys, signals and the window's size while the console waits.
//
// Waiting never spins: each wait is one ppoll() on standard input and the signal self-pipe, with a
// timeout that ends at the earliest of the console's deadline, the next blink phase (only while
// the frame has blinking cells), and the end of an Esc that may start a key sequence.
//
// The clock is monotonic and leaves out the time the program spent stopped (Ctrl-Z), so a
// suspended show goes on where it stopped instead of rushing to catch up.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/platform.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"

namespace ansicomic {

class TerminalPlatform final : public Platform {
 public:
  // The terminal's modes and the signal handlers must be in place. `render` gives the colours,
  // character set and bce; the platform keeps the size up to date.
  TerminalPlatform(int input_fd, int output_fd, const RenderOptions& render);

  // While the window is smaller than the screen, shows a notice and waits for it to grow.
  // Returns false when a break request came instead. The clock starts when this returns.
  bool WaitForRoom();

  void Present(const Frame& frame) override;
  PlatformTime Now() override;
  void WaitUntil(PlatformTime deadline, InputSink& input) override;
  void WaitForInput(InputSink& input) override;
  void PollInput(InputSink& input) override;
  void Tone(std::uint16_t freq_hz) override;
  void Silence() override {}
  void Beep() override;

 private:
  using Clock = std::chrono::steady_clock;
  class KeyDelivery;

  // One ppoll() until `wake_at` at the latest, then acts on whatever came.
  void WaitOnce(Clock::time_point wake_at, InputSink& input);
  Clock::time_point EarliestWake(Clock::time_point wake_at) const;
  void ReadKeys(InputSink& input);
  void ActOnSignals(std::uint8_t events, Clock::time_point planned_wake, InputSink& input);
  void Suspend();
  void Resume();  // the show's modes and a full picture again
  void UpdateSize();
  void Draw();
  PlatformTime Elapsed() const;
  Clock::time_point ClockTimeOf(PlatformTime time) const { return start_ + stopped_ + time; }

  int input_fd_;
  int output_fd_;
  TerminalRenderer renderer_;
  RenderOptions options_;
  OutputBuffer out_;

  Frame frame_;
  bool has_frame_ = false;
  bool frame_blinks_ = false;   // some cell has the blink bit: redraw at every blink phase
  bool blink_phase_on_ = true;  // the phase last drawn
  bool too_small_ = false;
  bool notice_shown_ = false;

  KeyDecoder decoder_;
  Clock::time_point last_byte_at_{};
  bool suspend_requested_ = false;
  long long inputs_delivered_ = 0;  // keys and break requests handed to the console

  Clock::time_point start_ = Clock::now();
  Clock::duration stopped_{0};
};

}  // namespace ansicomic
