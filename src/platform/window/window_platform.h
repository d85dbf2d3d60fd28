// The window back end: the text display drawn with a PC font in an SDL2 window, keys from the
// window, tones from SDL audio and a clock that sleeps in SDL's event wait.
//
// The 720x400 picture is shown at 4:3 (a VGA's pixels are taller than wide), letterboxed in a
// resizable window; Alt+Enter toggles full screen. While the console waits, the window keeps
// handling its events and redraws when blinking text or the cursor changes phase, so it never
// looks hung. Closing the window is a break request; after it, waits return at once so the
// console can end the program without delay.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace ansicomic {

class SquareWave;

struct WindowOptions {
  // When set, the picture that the window shows is read back from the renderer once and written
  // there as a PNG, for tests and documentation: at `screenshot_at` or the first wait after it,
  // and not before the frame has stood unchanged for `screenshot_steady` (so that a program
  // running late is still caught on a settled picture, not in the middle of a fade).
  std::string screenshot_path;
  PlatformTime screenshot_at{0};
  PlatformTime screenshot_steady{0};
};

class WindowPlatform final : public Platform {
 public:
  // Opens the window and, when there is one, the audio device. Returns nullptr and sets `error`
  // when no window can be opened.
  static std::unique_ptr<WindowPlatform> Open(const WindowOptions& options, std::string& error);
  ~WindowPlatform() override;

  void Present(const Frame& frame) override;
  PlatformTime Now() override;
  void WaitUntil(PlatformTime deadline, InputSink& input) override;
  void WaitForInput(InputSink& input) override;
  void PollInput(InputSink& input) override;
  void Tone(std::uint16_t freq_hz) override;
  void Silence() override;
  void Beep() override;

 private:
  WindowPlatform(WindowOptions options, SDL_Window* window, SDL_Renderer* renderer,
                 SDL_Texture* picture);

  // Input: each returns whether a key or a break request reached `input`.
  bool HandleEvent(const SDL_Event& event, InputSink& input);
  bool HandlePendingEvents(InputSink& input);
  bool WaitForEvent(std::optional<PlatformTime> until, InputSink& input);

  // The time-driven work of a wait: blink and cursor phases, the end of a beep, the screenshot.
  void RunTimers();
  std::optional<PlatformTime> NextTimer(PlatformTime now) const;
  PlatformTime ScreenshotDue() const;

  // Drawing.
  void Rasterise(bool blink_phase_on, bool cursor_phase_on);
  void Show();
  SDL_Texture* Prescaled(int width, int height);
  void ToggleFullScreen();
  void Close();
  void TakeScreenshot();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // the 720x400 picture, one texel per pixel
  SDL_Texture* scaled_ = nullptr;   // the picture enlarged by whole factors (see Prescaled)
  int scaled_x_ = 0;
  int scaled_y_ = 0;
  bool prescale_failed_ = false;
  std::unique_ptr<SquareWave> audio_;
  std::chrono::steady_clock::time_point start_;

  std::vector<std::uint32_t> pixels_;
  Frame frame_;  // the frame last presented, once have_frame_
  bool have_frame_ = false;
  PlatformTime frame_since_{0};    // when frame_ was first presented
  bool frame_blinks_ = false;      // some cell of frame_ has the blink bit
  bool frame_has_cursor_ = false;  // frame_'s cursor is visible and on the screen
  bool drawn_blink_phase_ = true;
  bool drawn_cursor_phase_ = true;

  std::uint16_t tone_hz_ = 0;
  std::optional<PlatformTime> beep_end_;
  bool screenshot_pending_ = false;
  bool full_screen_ = false;
  bool closed_ = false;
};

}  // namespace ansicomic
