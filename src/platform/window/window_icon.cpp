// The window's icon: handed to SDL as a surface over the caller's pixels, which SDL copies (on X11
// into the window's _NET_WM_ICON property), so the surface goes straight away.
#include <SDL.h>

#include "platform/window/window_platform.h"

namespace ansicomic {

void WindowPlatform::SetIcon(std::span<const std::uint32_t> pixels, int size) {
  if (size <= 0 || pixels.size() < static_cast<std::size_t>(size) * static_cast<std::size_t>(size))
    return;
  // SDL does not write to the pixels of a surface that it only reads from.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels.data()), size, size, 32,
                                         size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

}  // namespace ansicomic
