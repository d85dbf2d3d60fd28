// The window back end: the text display drawn with a PC font in an SDL2 window, keys from the
// window, tones from SDL audio and a clock that sleeps in SDL's event wait.
//
// The 720x400 picture is shown at 4:3 (a VGA's pixels are taller than wide), letterboxed in a
// resizable window; Alt+Enter toggles full screen. A present only takes the frame: the window
// draws at the display's refreshes (70 Hz), during the waits, and only when the picture changed.
// The window's pixels are drawn on the CPU (see picture_scaler.h), only the rows that changed,
// and handed to the window system as they are: no GPU pass, so a drawing is cheap even where
// OpenGL is software (a virtual X server). A drawing that comes late is made once, with the
// newest frame, and the refreshes missed are dropped. While the console waits, the window keeps
// handling its events and redraws when blinking text or the cursor changes phase, so it never looks
// hung. Closing the window, or its destruction from outside, is a break request; after it, waits
// return at once so the console can end the program without delay. The audio device opens when the
// first tone is wanted.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pixels/changed_area.h"
#include "platform/platform.h"
#include "platform/shared/refresh_clock.h"
#include "platform/shared/stop_clock.h"

struct SDL_Window;
union SDL_Event;

namespace ansicomic {

class PictureScaler;
class SquareWave;
class WindowLossWatch;

class WindowPlatform final : public Platform {
 public:
  // Opens the window. Returns nullptr and sets `error` when no window can be opened.
  static std::unique_ptr<WindowPlatform> Open(std::string& error);
  ~WindowPlatform() override;

  // Gives the window `pixels` as its icon, `size` x `size` of them, each 0xAARRGGBB (alpha not
  // premultiplied), for window managers and task bars that show it; ignored if there are too few.
  void SetIcon(std::span<const std::uint32_t> pixels, int size);

  // The picture that the window shows, at 720x400 before it is scaled to the window, each pixel
  // 0x00RRGGBB. Returns false once the window is closed.
  bool ReadPicture(std::vector<std::uint32_t>& pixels);

  void Present(const Frame& frame) override;
  PlatformTime Now() override;
  void WaitUntil(PlatformTime deadline, InputSink& input) override;
  void WaitForInput(InputSink& input) override;
  void PollInput(InputSink& input) override;
  void Tone(std::uint16_t freq_hz) override;
  void Silence() override;
  void Beep() override;

 private:
  explicit WindowPlatform(SDL_Window* window);

  // Input: each returns whether a key or a break request reached `input`.
  bool HandleEvent(const SDL_Event& event, InputSink& input);
  bool HandlePendingEvents(InputSink& input);
  bool WaitForEvent(std::optional<PlatformTime> until, InputSink& input);

  // The time-driven work of a wait: blink and cursor phases, the refresh, the end of a beep.
  void RunTimers();
  std::optional<PlatformTime> NextTimer(PlatformTime now) const;

  // Drawing, at a refresh: the cells of the frame whose look changed into pixels_, then the rows
  // of the window that show them (all of them after a resize or an expose).
  void Draw();
  void Show(int first_row, int last_row);
  void ToggleFullScreen();
  void Close();

  SquareWave* Audio();  // opened on first use; nullptr when there is no sound

  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowLossWatch> loss_watch_;
  std::unique_ptr<PictureScaler> scaler_;
  int surface_width_ = 0;  // the window surface that scaler_ is set up for
  int surface_height_ = 0;
  std::vector<std::uint32_t> staging_;  // scaled rows, for a surface not in 0x00RRGGBB
  std::unique_ptr<SquareWave> audio_;
  bool audio_tried_ = false;
  using Clock = StopClock::Clock;
  StopClock clock_;  // stops (SIGSTOP, Ctrl-Z) left out

  std::vector<std::uint32_t> pixels_;  // the picture at 720x400, as last drawn
  bool window_stale_ = true;           // the whole window wants drawing
  RefreshSchedule refresh_;
  Frame frame_;  // the frame last presented, once have_frame_
  bool have_frame_ = false;
  bool frame_blinks_ = false;      // some cell of frame_ has the blink bit
  bool frame_has_cursor_ = false;  // frame_'s cursor is visible and on the screen
  Frame drawn_frame_;              // what pixels_ show, once have_drawn_, and in which phases
  PicturePhases drawn_phases_;
  bool have_drawn_ = false;

  std::uint16_t tone_hz_ = 0;
  std::optional<PlatformTime> beep_end_;
  bool full_screen_ = false;
  bool closed_ = false;
};

}  // namespace ansicomic
