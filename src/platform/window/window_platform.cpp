#include "platform/window/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "files/safe_text.h"
#include "pixels/changed_area.h"
#include "pixels/picture_scaler.h"
#include "pixels/rasteriser.h"
#include "platform/window/sdl_events.h"
#include "platform/window/square_wave.h"
#include "platform/window/window_loss.h"
#include "vga/colour.h"

namespace ansicomic {

namespace {

constexpr char kTitle[] = "ansicomic";

// The desktop video drivers whose display the environment names. Left to itself SDL would fall
// back to drivers that draw nowhere (offscreen, dummy) and the show would play unseen; and it
// would try Wayland without a compositor, which prints its own complaint. SDL_VIDEODRIVER in
// the environment still chooses any driver (kmsdrm, say, for a text console without a desktop).
std::string DesktopVideoDrivers() {
  std::string drivers;
  if (std::getenv("DISPLAY") != nullptr) drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY") != nullptr)
    drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The window opens as the largest 4:3 rectangle within this share of the desktop.
constexpr int kDesktopSharePercent = 90;
constexpr int kFallbackWidth = 960;
constexpr int kFallbackHeight = 720;
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;

// The largest 4:3 rectangle inside width x height, centred.
SDL_Rect FitFourByThree(int width, int height) {
  SDL_Rect rect{0, 0, width, height};
  if (width * 3 > height * 4)
    rect.w = height * 4 / 3;
  else
    rect.h = width * 3 / 4;
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

SDL_Rect DefaultWindowSize() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    return {0, 0, kFallbackWidth, kFallbackHeight};
  SDL_Rect size =
      FitFourByThree(usable.w * kDesktopSharePercent / 100, usable.h * kDesktopSharePercent / 100);
  size.w = std::max(size.w, kMinimumWidth);
  size.h = std::max(size.h, kMinimumHeight);
  return size;
}

PlatformTime NextFlip(PlatformTime now, long long half_period_us) {
  return PlatformTime(NextPhaseStartUs(now.count(), half_period_us));
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

std::unique_ptr<WindowPlatform> WindowPlatform::Open(std::string& error) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    const std::string drivers = DesktopVideoDrivers();
    if (drivers.empty()) {
      error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return nullptr;
  }
  // On X11 the window's pixels go to the server as they are (shared memory), rather than through
  // an OpenGL texture that SDL would otherwise put in between: cheaper where GL is software, and
  // only the rows that changed travel. Where a system has no such way, SDL keeps its texture.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const SDL_Rect size = DefaultWindowSize();
  SDL_Window* window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    error = SdlError("cannot open a window");
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<WindowPlatform> platform(new WindowPlatform(window));
  platform->Show(0, kPictureHeight);
  return platform;
}

WindowPlatform::WindowPlatform(SDL_Window* window)
    : window_(window),
      loss_watch_(std::make_unique<WindowLossWatch>(window)),
      scaler_(std::make_unique<PictureScaler>()),
      pixels_(kPicturePixels, 0) {
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_StartTextInput();
  WatchForContinue();
  clock_.Restart();
}

WindowPlatform::~WindowPlatform() {
  audio_.reset();
  if (loss_watch_->Lost()) {
    // The window system has already taken the window. Taking it down again would only bring
    // errors, and SDL_Quit would take it down and then hand them to Xlib's own handler, which
    // ends the program with its message; the process is about to end and its connections
    // with it.
    return;
  }
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

PlatformTime WindowPlatform::Now() { return clock_.Now(); }

// ---- Drawing -------------------------------------------------------------------------------

void WindowPlatform::Present(const Frame& frame) {
  if (closed_) return;
  if (!have_frame_ || frame != frame_) {
    frame_ = frame;
    have_frame_ = true;
    frame_blinks_ = AnyCellBlinks(frame_);
    frame_has_cursor_ = HasCursor(frame_);
    refresh_.Changed(Now());
  }
  RunTimers();
}

// Only the cells whose look changed since the last drawing are drawn again, and only the window
// rows that show them are handed on: at a pause prompt, one word.
void WindowPlatform::Draw() {
  int first = 0;
  int last = 0;
  if (have_frame_) {
    const long long now_us = Now().count();
    // A phase that nothing on the screen shows stays as it was drawn, so that it asks for nothing.
    const PicturePhases phases{frame_blinks_ ? BlinkPhaseOn(now_us) : drawn_phases_.blink_on,
                               frame_has_cursor_ ? CursorPhaseOn(now_us) : drawn_phases_.cursor_on};
    const std::optional<CellArea> area =
        have_drawn_ ? ChangedCellArea(drawn_frame_, drawn_phases_, frame_, phases) : CellArea{};
    if (area) {
      RasteriseArea(frame_, phases.blink_on, phases.cursor_on, *area, pixels_);
      drawn_frame_ = frame_;
      drawn_phases_ = phases;
      have_drawn_ = true;
      first = (area->top - 1) * kCellHeight;
      last = area->bottom * kCellHeight;
    }
  }
  if (window_stale_) {
    first = 0;
    last = kPictureHeight;
  }
  if (first < last) Show(first, last);
}

// Draws the window rows that show picture rows [first_row, last_row): into the window surface,
// then hands just those rows to the window system.
void WindowPlatform::Show(int first_row, int last_row) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
    window_stale_ = true;
    return;
  }
  const SDL_Rect picture_rect = FitFourByThree(surface->w, surface->h);
  const bool fresh = surface->w != surface_width_ || surface->h != surface_height_;
  if (fresh) {
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    scaler_->SetSizes(kPictureWidth, kPictureHeight, picture_rect.w, picture_rect.h);
  }
  if (fresh || window_stale_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    first_row = 0;
    last_row = kPictureHeight;
  }
  const auto [top, bottom] = scaler_->RowsShowing(first_row, last_row);
  if (top >= bottom) return;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    window_stale_ = true;  // what was not shown now is shown at the next drawing
    return;
  }
  // Most window surfaces hold exactly our 0x00RRGGBB; others get converted rows.
  const bool ours = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                    surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
  auto* base = static_cast<std::uint8_t*>(surface->pixels) +
               static_cast<std::ptrdiff_t>(picture_rect.y) * surface->pitch +
               static_cast<std::ptrdiff_t>(picture_rect.x) * surface->format->BytesPerPixel;
  if (ours) {
    scaler_->Scale(pixels_, top, bottom, reinterpret_cast<std::uint32_t*>(base),
                   static_cast<std::size_t>(surface->pitch) / 4);
  } else {
    const auto width = static_cast<std::size_t>(picture_rect.w);
    staging_.resize(width * static_cast<std::size_t>(picture_rect.h));
    scaler_->Scale(pixels_, top, bottom, staging_.data(), width);
    SDL_ConvertPixels(picture_rect.w, bottom - top, SDL_PIXELFORMAT_RGB888,
                      staging_.data() + width * static_cast<std::size_t>(top),
                      static_cast<int>(width * 4), surface->format->format,
                      base + static_cast<std::ptrdiff_t>(top) * surface->pitch, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (fresh || window_stale_) {
    window_stale_ = false;
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect band{picture_rect.x, picture_rect.y + top, picture_rect.w, bottom - top};
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
  }
}

void WindowPlatform::ToggleFullScreen() {
  full_screen_ = !full_screen_;
  SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(full_screen_ ? SDL_DISABLE : SDL_ENABLE);
  window_stale_ = true;
  refresh_.Changed(Now());
}

void WindowPlatform::Close() {
  closed_ = true;
  if (!loss_watch_->Lost()) SDL_HideWindow(window_);
  if (audio_) audio_->SetFrequency(0);
}

bool WindowPlatform::ReadPicture(std::vector<std::uint32_t>& pixels) {
  if (closed_) return false;
  pixels = pixels_;
  return true;
}

// ---- Time ----------------------------------------------------------------------------------

void WindowPlatform::RunTimers() {
  if (closed_) return;
  if (loss_watch_->Lost()) {
    Close();
    return;
  }
  const PlatformTime now = Now();
  const bool blink_phase = frame_blinks_ ? BlinkPhaseOn(now.count()) : drawn_phases_.blink_on;
  const bool cursor_phase =
      frame_has_cursor_ ? CursorPhaseOn(now.count()) : drawn_phases_.cursor_on;
  if (blink_phase != drawn_phases_.blink_on || cursor_phase != drawn_phases_.cursor_on)
    refresh_.Changed(now);
  if (refresh_.TakeDue(now)) Draw();
  if (beep_end_ && now >= *beep_end_) {
    beep_end_.reset();
    if (audio_) audio_->SetFrequency(tone_hz_);
  }
}

std::optional<PlatformTime> WindowPlatform::NextTimer(PlatformTime now) const {
  std::optional<PlatformTime> next;
  auto consider = [&next](PlatformTime at) { next = next ? std::min(*next, at) : at; };
  if (refresh_.Pending()) consider(refresh_.Due());
  if (frame_blinks_) consider(NextFlip(now, kBlinkHalfPeriodUs));
  if (frame_has_cursor_) consider(NextFlip(now, kCursorHalfPeriodUs));
  if (beep_end_) consider(*beep_end_);
  return next;
}

void WindowPlatform::WaitUntil(PlatformTime deadline, InputSink& input) {
  HandlePendingEvents(input);
  for (;;) {
    RunTimers();
    const PlatformTime now = Now();
    if (closed_ || now >= deadline) return;
    const std::optional<PlatformTime> timer = NextTimer(now);
    WaitForEvent(timer ? std::min(*timer, deadline) : deadline, input);
  }
}

void WindowPlatform::WaitForInput(InputSink& input) {
  bool delivered = HandlePendingEvents(input);
  while (!delivered && !closed_) {
    RunTimers();
    delivered = WaitForEvent(NextTimer(Now()), input);
  }
  if (closed_) input.RequestBreak();
}

void WindowPlatform::PollInput(InputSink& input) {
  HandlePendingEvents(input);
  RunTimers();
  if (closed_) input.RequestBreak();
}

// ---- Input ---------------------------------------------------------------------------------

// Never asleep for long, so that a stop from outside, seen only when it ends, is known to have
// begun within one short sleep (see stop_estimate.h).
bool WindowPlatform::WaitForEvent(std::optional<PlatformTime> until, InputSink& input) {
  SDL_Event event;
  const Clock::time_point sleep_began = Clock::now();
  PlatformTime left = std::chrono::duration_cast<PlatformTime>(kLongestSleep);
  if (until) {
    left = std::min(left, *until - Now());
    if (left <= PlatformTime(0)) return false;
  }
  // Rounded up: waking a little late is absorbed by the console, waking early would spin.
  const auto timeout_ms = static_cast<int>((left.count() + 999) / 1000);
  const int got = SDL_WaitEventTimeout(&event, timeout_ms);
  clock_.Woke(sleep_began, sleep_began + std::chrono::milliseconds(timeout_ms));
  if (got == 0) return false;
  const bool delivered = HandleEvent(event, input);
  return HandlePendingEvents(input) || delivered;
}

bool WindowPlatform::HandlePendingEvents(InputSink& input) {
  bool delivered = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) delivered = HandleEvent(event, input) || delivered;
  return delivered;
}

bool WindowPlatform::HandleEvent(const SDL_Event& event, InputSink& input) {
  bool delivered = false;
  if (!closed_ && loss_watch_->Destroyed(event)) {
    Close();
    input.RequestBreak();
    return true;
  }
  for (const WindowInput& decoded : DecodeSdlEvent(event)) {
    switch (decoded.kind) {
      case WindowInputKind::kInput:
        Deliver(decoded.input, input);
        delivered = true;
        break;
      case WindowInputKind::kClose:
        Close();
        input.RequestBreak();
        delivered = true;
        break;
      case WindowInputKind::kToggleFullScreen:
        if (!closed_) ToggleFullScreen();
        break;
      case WindowInputKind::kRedraw:
        if (!closed_) {
          window_stale_ = true;
          refresh_.Changed(Now());
        }
        break;
    }
  }
  return delivered;
}

// ---- Sound ---------------------------------------------------------------------------------

SquareWave* WindowPlatform::Audio() {
  if (!audio_tried_) {
    audio_tried_ = true;
    audio_ = std::make_unique<SquareWave>();
    if (!audio_->HasDevice()) {
      std::fprintf(stderr, "ansicomic-window: no sound (%s); the show goes on silently\n",
                   SafeToShow(audio_->Problem()).c_str());
      audio_.reset();
    }
  }
  return audio_.get();
}

void WindowPlatform::Tone(std::uint16_t freq_hz) {
  tone_hz_ = freq_hz;
  beep_end_.reset();
  if (closed_) return;
  if (freq_hz == 0) {
    if (audio_) audio_->SetFrequency(0);  // nothing to open for silence
  } else if (SquareWave* audio = Audio()) {
    audio->SetFrequency(freq_hz);
  }
}

void WindowPlatform::Silence() { Tone(0); }

void WindowPlatform::Beep() {
  if (closed_) return;
  SquareWave* audio = Audio();
  if (audio == nullptr) return;
  audio->SetFrequency(kBeepHz);
  beep_end_ = Now() + kBeepDuration;
}

}  // namespace ansicomic
