// The terminal back end: shows the console's frame through the renderer, centred in the window,
// and takes keys, signals and the window's size while the console waits.
//
// A present only takes the frame; it is drawn at the display's next refresh (70 Hz), during the
// wait that follows, and only when something changed. So the terminal gets at most 70 updates a
// second however often the console presents, and the console's waits still end on time.
//
// Waiting never spins: each wait is a ppoll() on standard input and the signal self-pipe, and
// on the terminal's room for output while a drawing waits for it, with a timeout that ends at
// the earliest of the console's deadline, the refresh due (only while a change waits to be
// drawn), the next blink phase (only while the frame has blinking cells), and the end of an Esc
// that may start a key sequence; and at most kLongestSleep.
//
// Output never blocks a wait: a drawing is written as far as the terminal has room, and the rest
// goes out as room comes, during the waits, which keep taking keys and signals meanwhile. No
// drawing starts before the last one is out; a change that comes meanwhile is drawn, with the
// newest frame, once it is, and the frames in between are dropped. So a break always gets
// through to a slow terminal.
//
// The clock is monotonic and leaves out the time the program spent stopped (Ctrl-Z, SIGSTOP), so
// a stopped show goes on where it stopped instead of rushing to catch up; and a while that the
// terminal stopped taking output (see output_stall.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/shared/refresh_clock.h"
#include "platform/shared/stop_clock.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/output_stall.h"
#include "platform/terminal/renderer.h"

namespace ansicomic {

class TerminalPlatform final : public Platform {
 public:
  // The terminal's modes and the signal handlers must be in place. `render` gives the colours,
  // character set and bce; the platform keeps the size up to date. `output_fd` does not block
  // (OpenTerminalForWriting). `decoder` goes on from where the questions of the start left the
  // input.
  TerminalPlatform(int input_fd, int output_fd, const RenderOptions& render,
                   const KeyDecoder& decoder = {});

  // While the window is smaller than the screen, shows a notice and waits for it to grow.
  // Returns false when a break request came instead. The clock starts when this returns.
  bool WaitForRoom();

  void Present(const Frame& frame) override;
  // Draws what is still waiting for its refresh, as far as the terminal has room for it now:
  // the program is about to leave the terminal.
  void DrawPending();
  PlatformTime Now() override;
  void WaitUntil(PlatformTime deadline, InputSink& input) override;
  void WaitForInput(InputSink& input) override;
  void PollInput(InputSink& input) override;
  void Tone(std::uint16_t freq_hz) override;
  void Silence() override {}
  void Beep() override;

 private:
  using Clock = StopClock::Clock;
  class KeyDelivery;

  // One ppoll() until `wake_at` at the latest, then acts on whatever came.
  void WaitOnce(Clock::time_point wake_at, InputSink& input);
  Clock::time_point EarliestWake(Clock::time_point wake_at);
  void ReadKeys(InputSink& input);
  void ActOnSignals(std::uint8_t events, InputSink& input);
  void Suspend();
  void Resume();  // the show's modes and a full picture again
  void UpdateSize();
  void RequestDraw();  // at the next refresh
  void Draw();         // now; only once the last drawing is out
  // Writes what the terminal has room for now of the drawing that waits.
  void WriteWaiting();
  bool Behind() const { return written_ < out_.Size(); }
  void BreakRequested();
  // The show's clock, having first taken in a continue that came since it was last read.
  PlatformTime Elapsed();
  // The same before the output stalls are left out.
  PlatformTime RunningTime();
  Clock::time_point ClockTimeOf(PlatformTime time);

  int input_fd_;
  int output_fd_;
  TerminalRenderer renderer_;
  RenderOptions options_;
  OutputBuffer out_;         // the drawing being written
  std::size_t written_ = 0;  // how much of out_ the terminal has taken
  OutputStall stall_;

  Frame frame_;
  bool has_frame_ = false;
  bool frame_blinks_ = false;   // some cell has the blink bit: redraw at every blink phase
  bool blink_phase_on_ = true;  // the phase last drawn
  bool too_small_ = false;
  bool notice_shown_ = false;
  RefreshSchedule refresh_;

  KeyDecoder decoder_;
  Clock::time_point last_byte_at_{};
  bool suspend_requested_ = false;
  long long inputs_delivered_ = 0;  // keys and break requests handed to the console

  StopClock clock_;
};

}  // namespace ansicomic
