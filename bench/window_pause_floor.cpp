// The floor under what ansicomic-window spends while the show waits at a pause prompt: the same
// window and the same handing of pixels to the window system, with nothing else. Every 10 ms
// the prompt's word changes colour (the show's Delay(10)), and at each 70 Hz refresh at which it
// shows a colour other than the one the window shows, the window rows that show the prompt's
// row of text are copied into the window surface from pictures scaled beforehand, and just those
// rows handed on, as the window does. Nothing is rasterised, compared or scaled while it runs.
// The pictures are those of the show's first pause prompt, from the show on the memory back end.
//
// bench/pause_budget.sh BUILD_DIR window-floor runs it beside ansicomic-window and compares
// their CPU time; by itself it runs until it is ended:
//
//   xvfb-run -a -s '-screen 0 1024x768x24' build/bench/ansicomic_bench_window_pause_floor
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "harness/autopilot.h"
#include "pixels/picture_scaler.h"
#include "pixels/rasteriser.h"
#include "platform/memory/memory_platform.h"
#include "platform/shared/refresh_clock.h"
#include "show/script.h"
#include "show/story_text.h"
#include "video/dac.h"

namespace {

using namespace ansicomic;
using Clock = std::chrono::steady_clock;

// The show's screen at its first pause prompt, in each of the prompt's two colours.
std::optional<std::array<Frame, 2>> FirstPausePrompt() {
  MemoryPlatform memory;
  std::vector<Frame> seen;
  memory.OnPresent([&seen](const Frame& frame, MemoryPlatform& platform) {
    if (!Autopilot::PauseShowing(frame)) return;
    if (seen.empty() || frame != seen.back()) seen.push_back(frame);
    if (seen.size() == 2) platform.ScheduleBreak(platform.Now());
  });
  PlayShow(memory, BlankDisplay());
  if (seen.size() < 2) return std::nullopt;
  return std::array<Frame, 2>{seen[0], seen[1]};
}

// The window that ansicomic-window opens: the largest 4:3 rectangle within 90 % of the desktop.
SDL_Rect WindowSize() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {0, 0, 960, 720};
  const int width = usable.w * 90 / 100, height = usable.h * 90 / 100;
  SDL_Rect size{0, 0, width, height};
  if (width * 3 > height * 4)
    size.w = height * 4 / 3;
  else
    size.h = width * 3 / 4;
  return size;
}

}  // namespace

int main() {
  const std::optional<std::array<Frame, 2>> prompt = FirstPausePrompt();
  if (!prompt) {
    std::fprintf(stderr, "ansicomic_bench_window_pause_floor: the show shows no pause prompt\n");
    return 1;
  }
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "ansicomic_bench_window_pause_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the window: shared memory, no GL
  const SDL_Rect size = WindowSize();
  SDL_Window* window =
      SDL_CreateWindow("ansicomic floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                       size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    std::fprintf(stderr, "ansicomic_bench_window_pause_floor: no 32-bit window surface\n");
    return 1;
  }

  // Both pictures scaled to the surface beforehand; the prompt's text row is picture rows 0-15.
  PictureScaler scaler;
  scaler.SetSizes(kPictureWidth, kPictureHeight, surface->w, surface->h);
  const auto pitch = static_cast<std::size_t>(surface->pitch) / 4;
  std::array<std::vector<std::uint32_t>, 2> scaled;
  std::vector<std::uint32_t> picture(kPicturePixels);
  for (std::size_t colour = 0; colour < 2; ++colour) {
    RasteriseFrame((*prompt)[colour], true, true, picture);
    scaled[colour].resize(pitch * static_cast<std::size_t>(surface->h));
    scaler.Scale(picture, 0, surface->h, scaled[colour].data(), pitch);
  }
  const std::pair<int, int> band_rows = scaler.RowsShowing(0, kCellHeight * kPauseRow);
  const int top = band_rows.first;
  const int bottom = band_rows.second;
  auto show = [&](std::size_t colour) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
    std::copy(scaled[colour].begin() + static_cast<std::ptrdiff_t>(pitch) * top,
              scaled[colour].begin() + static_cast<std::ptrdiff_t>(pitch) * bottom,
              pixels + static_cast<std::ptrdiff_t>(pitch) * top);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect band{0, top, surface->w, bottom - top};
    SDL_UpdateWindowSurfaceRects(window, &band, 1);
  };
  show(0);
  SDL_UpdateWindowSurface(window);

  constexpr PlatformTime kColourEvery = std::chrono::milliseconds(10);
  const Clock::time_point start = Clock::now();
  auto now = [start] { return std::chrono::duration_cast<PlatformTime>(Clock::now() - start); };
  RefreshSchedule refresh;
  std::size_t shown = 0;
  PlatformTime next_colour = kColourEvery;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
      if (event.type == SDL_QUIT) return 0;
    const PlatformTime t = now();
    if (t >= next_colour) {
      next_colour += kColourEvery;
      refresh.Changed(t);
    }
    const auto colour = static_cast<std::size_t>(t / kColourEvery % 2);
    if (refresh.TakeDue(t) && colour != shown) {
      show(colour);
      shown = colour;
    }
    const PlatformTime wake =
        refresh.Pending() ? std::min(refresh.Due(), next_colour) : next_colour;
    const auto left_us = std::max<long long>(0, (wake - now()).count());
    SDL_WaitEventTimeout(nullptr, static_cast<int>((left_us + 999) / 1000));
  }
}
