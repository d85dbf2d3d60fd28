// A window destroyed by someone else (`xdotool windowclose`, a window manager that crashed): SDL
// does not report it, and on X11 the errors that follow, from drawing into a window that is no
// longer there or from destroying it again at the end, would end the program with Xlib's message
// and exit code 1. The back end treats it as the window being closed instead, quietly, and leaves
// the window and SDL as they are at the end.
#pragma once

#include <SDL.h>

namespace ansicomic {

class WindowLossWatch {
 public:
  // On X11: asks SDL for the window system's events and puts in X error handlers that keep
  // quiet about the window once it is gone. Elsewhere it does nothing.
  explicit WindowLossWatch(SDL_Window* window);

  // Whether `event` tells that the window was destroyed; from then on it counts as lost.
  bool Destroyed(const SDL_Event& event);
  // Whether the window is gone: its destruction was seen, or the window system has reported
  // errors about it.
  bool Lost() const;

 private:
  unsigned long x11_window_ = 0;
  bool destroyed_ = false;
};

}  // namespace ansicomic
