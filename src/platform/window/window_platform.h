// The window back end: the text display drawn with a PC font in an SDL2 window, keys from the
// window, tones from SDL audio and a clock that sleeps in SDL's event wait.
//
// The 720x400 picture is shown at 4:3 (a VGA's pixels are taller than wide), letterboxed in a
// resizable window; Alt+Enter toggles full screen. A present only takes the frame: the window
// draws at the display's refreshes (70 Hz), during the waits, and only when the picture changed.
// One drawing is one pass on the renderer, so that it fits in a refresh even with software GL;
// a drawing that comes late is made once, with the newest frame, and the refreshes missed are
// dropped. While the console waits, the window keeps handling its events and redraws when
// blinking text or the cursor changes phase, so it never looks hung. Closing the window, or its
// destruction from outside, is a break request; after it, waits return at once so the console
// can end the program without delay. The audio device opens when the first tone is wanted.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/refresh_clock.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace ansicomic {

class SquareWave;
class WindowLossWatch;

class WindowPlatform final : public Platform {
 public:
  // Opens the window. Returns nullptr and sets `error` when no window can be opened.
  static std::unique_ptr<WindowPlatform> Open(std::string& error);
  ~WindowPlatform() override;

  // The picture that the window shows, read back from the renderer at 720x400, each pixel
  // 0x00RRGGBB. Returns false if it cannot be read.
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
  WindowPlatform(SDL_Window* window, SDL_Renderer* renderer);

  // Input: each returns whether a key or a break request reached `input`.
  bool HandleEvent(const SDL_Event& event, InputSink& input);
  bool HandlePendingEvents(InputSink& input);
  bool WaitForEvent(std::optional<PlatformTime> until, InputSink& input);

  // The time-driven work of a wait: blink and cursor phases, the refresh, the end of a beep.
  void RunTimers();
  std::optional<PlatformTime> NextTimer(PlatformTime now) const;

  // Drawing, at a refresh: the frame into pixels_ if it changed, pixels_ into the texture, the
  // texture onto the window.
  void Draw();
  void Rasterise(bool blink_phase_on, bool cursor_phase_on);
  bool Upload(int factor_x, int factor_y);
  void Show();
  void ToggleFullScreen();
  void Close();

  SquareWave* Audio();  // opened on first use; nullptr when there is no sound

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<WindowLossWatch> loss_watch_;
  // The picture enlarged by whole factors, one texel per dot of the enlarged picture: the
  // renderer only has to scale it down smoothly to the window's size, in one pass.
  SDL_Texture* texture_ = nullptr;
  int texture_x_ = 0;  // its factors
  int texture_y_ = 0;
  std::vector<std::uint32_t> enlarged_;
  std::unique_ptr<SquareWave> audio_;
  bool audio_tried_ = false;
  std::chrono::steady_clock::time_point start_;

  std::vector<std::uint32_t> pixels_;  // the picture at 720x400
  bool pixels_stale_ = true;           // pixels_ do not show frame_ in the current phases
  bool texture_stale_ = true;          // the texture does not hold pixels_
  RefreshSchedule refresh_;
  Frame frame_;  // the frame last presented, once have_frame_
  bool have_frame_ = false;
  bool frame_blinks_ = false;       // some cell of frame_ has the blink bit
  bool frame_has_cursor_ = false;   // frame_'s cursor is visible and on the screen
  bool drawn_blink_phase_ = true;
  bool drawn_cursor_phase_ = true;

  std::uint16_t tone_hz_ = 0;
  std::optional<PlatformTime> beep_end_;
  bool full_screen_ = false;
  bool closed_ = false;
};

}  // namespace ansicomic
