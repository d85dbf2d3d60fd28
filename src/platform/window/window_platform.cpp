#include "platform/window/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/window/rasteriser.h"
#include "platform/window/sdl_events.h"
#include "platform/window/square_wave.h"
#include "platform/window/window_loss.h"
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

// The console's bell: the pitch of the PC BIOS's beep, for a fifth of a second.
constexpr std::uint16_t kBeepHz = 896;
constexpr PlatformTime kBeepDuration = std::chrono::milliseconds(200);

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
  SDL_Rect size = FitFourByThree(usable.w * kDesktopSharePercent / 100,
                                 usable.h * kDesktopSharePercent / 100);
  size.w = std::max(size.w, kMinimumWidth);
  size.h = std::max(size.h, kMinimumHeight);
  return size;
}

bool SameFrame(const Frame& a, const Frame& b) {
  return a.cells == b.cells && a.dac == b.dac && a.cursor_shape == b.cursor_shape &&
         a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
}

bool HasBlinkingCell(const Frame& frame) {
  return std::any_of(frame.cells.begin(), frame.cells.end(),
                     [](Cell cell) { return (cell.attr & 0x80) != 0; });
}

bool HasCursor(const Frame& frame) {
  const CursorShape shape = frame.cursor_shape;
  return shape.Visible() && shape.FirstScanLine() <= shape.LastScanLine() &&
         shape.FirstScanLine() < kCellHeight && frame.cursor_column >= 1 &&
         frame.cursor_column <= kScreenColumns && frame.cursor_row >= 1 &&
         frame.cursor_row <= kScreenRows;
}

PlatformTime NextFlip(PlatformTime now, long long half_period_us) {
  return PlatformTime((now.count() / half_period_us + 1) * half_period_us);
}

std::string OneLine(std::string text) {
  for (char& ch : text)
    if (ch == '\n' || ch == '\r') ch = ' ';
  return text;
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
  const SDL_Rect size = DefaultWindowSize();
  SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        size.w, size.h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer == nullptr) {
    error = SdlError("cannot open a window");
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<WindowPlatform> platform(new WindowPlatform(window, renderer));
  if (!platform->Upload(1, 1)) {
    error = SdlError("cannot open a window");
    return nullptr;
  }
  platform->Show();
  return platform;
}

WindowPlatform::WindowPlatform(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window),
      renderer_(renderer),
      loss_watch_(std::make_unique<WindowLossWatch>(window)),
      pixels_(kPicturePixels, 0) {
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_StartTextInput();
  start_ = std::chrono::steady_clock::now();
}

WindowPlatform::~WindowPlatform() {
  audio_.reset();
  if (loss_watch_->Lost()) {
    // The window system has already taken the window, and taking it down again would only
    // bring more errors; the process is about to end and its connection with it.
    return;
  }
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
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
  if (!have_frame_ || !SameFrame(frame, frame_)) {
    frame_ = frame;
    have_frame_ = true;
    frame_blinks_ = HasBlinkingCell(frame_);
    frame_has_cursor_ = HasCursor(frame_);
    pixels_stale_ = true;
    refresh_.Changed(Now());
  }
  RunTimers();
}

void WindowPlatform::Draw() {
  if (pixels_stale_ && have_frame_) {
    const long long now_us = Now().count();
    Rasterise(BlinkPhaseOn(now_us), CursorPhaseOn(now_us));
  }
  Show();
}

void WindowPlatform::Rasterise(bool blink_phase_on, bool cursor_phase_on) {
  RasteriseFrame(frame_, blink_phase_on, cursor_phase_on, pixels_);
  drawn_blink_phase_ = blink_phase_on;
  drawn_cursor_phase_ = cursor_phase_on;
  pixels_stale_ = false;
  texture_stale_ = true;
}

// Puts pixels_ into the texture, each dot as a block of factor_x by factor_y texels.
bool WindowPlatform::Upload(int factor_x, int factor_y) {
  if (texture_ == nullptr || factor_x != texture_x_ || factor_y != texture_y_) {
    SDL_Texture* texture = SDL_CreateTexture(
        renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth * factor_x,
        kPictureHeight * factor_y);
    if (texture == nullptr) {
      if (texture_ != nullptr) return false;  // keep the old size
      return false;
    }
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = texture;
    texture_x_ = factor_x;
    texture_y_ = factor_y;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    texture_stale_ = true;
  }
  if (!texture_stale_) return true;
  texture_stale_ = false;
  if (factor_x == 1 && factor_y == 1) {
    return SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kPictureWidth * 4) == 0;
  }
  const std::size_t width = std::size_t{kPictureWidth} * static_cast<std::size_t>(factor_x);
  enlarged_.resize(width * kPictureHeight * static_cast<std::size_t>(factor_y));
  std::uint32_t* out = enlarged_.data();
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint32_t* row = pixels_.data() + std::size_t{kPictureWidth} * static_cast<std::size_t>(y);
    std::uint32_t* first = out;
    for (int x = 0; x < kPictureWidth; ++x) out = std::fill_n(out, factor_x, row[x]);
    for (int copy = 1; copy < factor_y; ++copy) out = std::copy(first, first + width, out);
  }
  return SDL_UpdateTexture(texture_, nullptr, enlarged_.data(), static_cast<int>(width * 4)) == 0;
}

// Enlarging by whole factors with the nearest texel (done while uploading), then scaling the rest
// of the way smoothly, keeps the dots sharp at any window size without uneven rows and columns.
void WindowPlatform::Show() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0)
    return;
  const SDL_Rect picture_rect = FitFourByThree(width, height);
  const int factor_x = std::max(1, (picture_rect.w + kPictureWidth - 1) / kPictureWidth);
  const int factor_y = std::max(1, (picture_rect.h + kPictureHeight - 1) / kPictureHeight);
  if (!Upload(factor_x, factor_y)) Upload(texture_x_, texture_y_);  // no room: as it was
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture_rect);
  SDL_RenderPresent(renderer_);
}

void WindowPlatform::ToggleFullScreen() {
  full_screen_ = !full_screen_;
  SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(full_screen_ ? SDL_DISABLE : SDL_ENABLE);
  refresh_.Changed(Now());
}

void WindowPlatform::Close() {
  closed_ = true;
  if (!loss_watch_->Lost()) SDL_HideWindow(window_);
  if (audio_) audio_->SetFrequency(0);
}

bool WindowPlatform::ReadPicture(std::vector<std::uint32_t>& pixels) {
  if (closed_ || texture_ == nullptr) return false;
  // Scaled down to one texel per dot with the nearest texel, which is exact for whole factors.
  SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, kPictureWidth, kPictureHeight);
  pixels.assign(kPicturePixels, 0);
  bool read = false;
  if (target != nullptr && SDL_SetRenderTarget(renderer_, target) == 0) {
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                kPictureWidth * 4) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  if (target != nullptr) SDL_DestroyTexture(target);
  for (std::uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
  Show();  // the window's own picture was drawn over by the read-back
  return read;
}

// ---- Time ----------------------------------------------------------------------------------

void WindowPlatform::RunTimers() {
  if (closed_) return;
  if (loss_watch_->Lost()) {
    Close();
    return;
  }
  const PlatformTime now = Now();
  const bool blink_phase = frame_blinks_ ? BlinkPhaseOn(now.count()) : drawn_blink_phase_;
  const bool cursor_phase = frame_has_cursor_ ? CursorPhaseOn(now.count()) : drawn_cursor_phase_;
  if (blink_phase != drawn_blink_phase_ || cursor_phase != drawn_cursor_phase_) {
    pixels_stale_ = true;
    refresh_.Changed(now);
  }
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
  if (!closed_ && loss_watch_->Destroyed(event)) {
    Close();
    input.RequestBreak();
    return true;
  }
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
        if (!closed_) refresh_.Changed(Now());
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
                   OneLine(audio_->Problem()).c_str());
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
