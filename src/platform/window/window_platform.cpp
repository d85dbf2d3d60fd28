#include "platform/window/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "pixels/png_file.h"
#include "pixels/rasteriser.h"
#include "platform/window/sdl_events.h"
#include "platform/window/square_wave.h"
#include "video/colour.h"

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

bool HasCursor(const Frame& frame) {
  const CursorShape shape = frame.cursor_shape;
  return shape.Visible() && shape.FirstScanLine() <= shape.LastScanLine() &&
         shape.FirstScanLine() < kCellHeight && frame.cursor_column >= 1 &&
         frame.cursor_column <= kScreenColumns && frame.cursor_row >= 1 &&
         frame.cursor_row <= kScreenRows;
}

PlatformTime NextFlip(PlatformTime now, long long half_period_us) {
  return PlatformTime(NextPhaseStartUs(now.count(), half_period_us));
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

std::unique_ptr<WindowPlatform> WindowPlatform::Open(const WindowOptions& options,
                                                     std::string& error) {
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
  const SDL_Rect size = DefaultWindowSize();
  SDL_Window* window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* picture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                                 SDL_TEXTUREACCESS_STREAMING,
                                                                 kPictureWidth, kPictureHeight)
                                             : nullptr;
  if (picture == nullptr) {
    error = SdlError("cannot open a window");
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  return std::unique_ptr<WindowPlatform>(new WindowPlatform(options, window, renderer, picture));
}

WindowPlatform::WindowPlatform(WindowOptions options, SDL_Window* window, SDL_Renderer* renderer,
                               SDL_Texture* picture)
    : options_(std::move(options)),
      window_(window),
      renderer_(renderer),
      picture_(picture),
      audio_(std::make_unique<SquareWave>()),
      pixels_(kPicturePixels, 0) {
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  SDL_StartTextInput();
  SDL_UpdateTexture(picture_, nullptr, pixels_.data(), kPictureWidth * 4);
  Show();
  screenshot_pending_ = !options_.screenshot_path.empty();
  start_ = std::chrono::steady_clock::now();
}

WindowPlatform::~WindowPlatform() {
  audio_.reset();
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  SDL_DestroyTexture(picture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

PlatformTime WindowPlatform::Now() {
  return std::chrono::duration_cast<PlatformTime>(std::chrono::steady_clock::now() - start_);
}

// ---- Drawing -------------------------------------------------------------------------------

void WindowPlatform::Present(const Frame& frame) {
  if (closed_) return;
  if (have_frame_ && frame == frame_) {
    RunTimers();
    return;
  }
  frame_ = frame;
  have_frame_ = true;
  frame_since_ = Now();
  frame_blinks_ = AnyCellBlinks(frame_);
  frame_has_cursor_ = HasCursor(frame_);
  const long long now_us = Now().count();
  Rasterise(BlinkPhaseOn(now_us), CursorPhaseOn(now_us));
}

void WindowPlatform::Rasterise(bool blink_phase_on, bool cursor_phase_on) {
  RasteriseFrame(frame_, blink_phase_on, cursor_phase_on, pixels_);
  drawn_blink_phase_ = blink_phase_on;
  drawn_cursor_phase_ = cursor_phase_on;
  SDL_UpdateTexture(picture_, nullptr, pixels_.data(), kPictureWidth * 4);
  Show();
}

// Enlarging by whole factors with the nearest texel, then scaling the rest of the way smoothly,
// keeps the dots sharp at any window size without uneven rows and columns.
SDL_Texture* WindowPlatform::Prescaled(int width, int height) {
  const int factor_x = std::max(1, (width + kPictureWidth - 1) / kPictureWidth);
  const int factor_y = std::max(1, (height + kPictureHeight - 1) / kPictureHeight);
  if (prescale_failed_) return picture_;
  if (scaled_ == nullptr || factor_x != scaled_x_ || factor_y != scaled_y_) {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kPictureWidth * factor_x, kPictureHeight * factor_y);
    if (scaled_ == nullptr) {
      prescale_failed_ = true;
      SDL_SetTextureScaleMode(picture_, SDL_ScaleModeLinear);
      return picture_;
    }
    SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scaled_x_ = factor_x;
    scaled_y_ = factor_y;
  }
  SDL_SetRenderTarget(renderer_, scaled_);
  SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return scaled_;
}

void WindowPlatform::Show() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0)
    return;
  const SDL_Rect picture_rect = FitFourByThree(width, height);
  SDL_Texture* source = Prescaled(picture_rect.w, picture_rect.h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &picture_rect);
  SDL_RenderPresent(renderer_);
}

void WindowPlatform::ToggleFullScreen() {
  full_screen_ = !full_screen_;
  SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(full_screen_ ? SDL_DISABLE : SDL_ENABLE);
  Show();
}

void WindowPlatform::Close() {
  closed_ = true;
  SDL_HideWindow(window_);
  audio_->SetFrequency(0);
}

// The screenshot is read back from the renderer, so it shows what the window's texture holds,
// not just what the rasteriser produced.
void WindowPlatform::TakeScreenshot() {
  screenshot_pending_ = false;
  SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, kPictureWidth, kPictureHeight);
  std::vector<std::uint32_t> shot(kPicturePixels, 0);
  bool read = false;
  if (target != nullptr && SDL_SetRenderTarget(renderer_, target) == 0) {
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot.data(),
                                kPictureWidth * 4) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  if (target != nullptr) SDL_DestroyTexture(target);
  for (std::uint32_t& pixel : shot) pixel &= 0x00FFFFFF;
  if (!read || !WritePng(options_.screenshot_path, shot, kPictureWidth, kPictureHeight))
    std::fprintf(stderr, "ansicomic-window: cannot write the screenshot %s\n",
                 options_.screenshot_path.c_str());
  Show();
}

// ---- Time ----------------------------------------------------------------------------------

void WindowPlatform::RunTimers() {
  if (closed_) return;
  const PlatformTime now = Now();
  const bool blink_phase = frame_blinks_ ? BlinkPhaseOn(now.count()) : drawn_blink_phase_;
  const bool cursor_phase = frame_has_cursor_ ? CursorPhaseOn(now.count()) : drawn_cursor_phase_;
  if (blink_phase != drawn_blink_phase_ || cursor_phase != drawn_cursor_phase_)
    Rasterise(blink_phase, cursor_phase);
  if (beep_end_ && now >= *beep_end_) {
    beep_end_.reset();
    audio_->SetFrequency(tone_hz_);
  }
  if (screenshot_pending_ && now >= ScreenshotDue()) TakeScreenshot();
}

PlatformTime WindowPlatform::ScreenshotDue() const {
  return std::max(options_.screenshot_at, frame_since_ + options_.screenshot_steady);
}

std::optional<PlatformTime> WindowPlatform::NextTimer(PlatformTime now) const {
  std::optional<PlatformTime> next;
  auto consider = [&next](PlatformTime at) { next = next ? std::min(*next, at) : at; };
  if (frame_blinks_) consider(NextFlip(now, kBlinkHalfPeriodUs));
  if (frame_has_cursor_) consider(NextFlip(now, kCursorHalfPeriodUs));
  if (beep_end_) consider(*beep_end_);
  if (screenshot_pending_) consider(ScreenshotDue());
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

bool WindowPlatform::WaitForEvent(std::optional<PlatformTime> until, InputSink& input) {
  SDL_Event event;
  int got = 0;
  if (until) {
    const PlatformTime left = *until - Now();
    if (left <= PlatformTime(0)) return false;
    // Rounded up: waking a little late is absorbed by the console, waking early would spin.
    const auto timeout_ms = static_cast<int>((left.count() + 999) / 1000);
    got = SDL_WaitEventTimeout(&event, timeout_ms);
  } else {
    got = SDL_WaitEvent(&event);
  }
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
  for (const WindowInput& decoded : DecodeSdlEvent(event)) {
    switch (decoded.kind) {
      case WindowInputKind::kKey:
        input.PushKey(decoded.code);
        delivered = true;
        break;
      case WindowInputKind::kExtendedKey:
        input.PushExtendedKey(decoded.code);
        delivered = true;
        break;
      case WindowInputKind::kBreak:
        input.RequestBreak();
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
        if (!closed_) Show();
        break;
    }
  }
  return delivered;
}

// ---- Sound ---------------------------------------------------------------------------------

void WindowPlatform::Tone(std::uint16_t freq_hz) {
  tone_hz_ = freq_hz;
  beep_end_.reset();
  if (!closed_) audio_->SetFrequency(freq_hz);
}

void WindowPlatform::Silence() { Tone(0); }

void WindowPlatform::Beep() {
  if (closed_ || !audio_->HasDevice()) return;
  audio_->SetFrequency(kBeepHz);
  beep_end_ = Now() + kBeepDuration;
}

}  // namespace ansicomic
