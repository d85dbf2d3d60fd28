// A window destroyed by someone else (`xdotool windowclose`, a window manager that crashed): SDL
// does not report it, and on X11 the errors that follow, from drawing into a window that is no
// longer there, would end the program with Xlib's message and exit code 1. The back end treats it
// as the window being closed instead, quietly.
#pragma once

#include <SDL.h>

namespace ansicomic {

class WindowLossWatch {
 public:
  // On X11: asks SDL for the window system's events and puts in X error handlers that keep
  // quiet about the window once it is gone. Elsewhere it does nothing.
  explicit WindowLossWatch(SDL_Window* window);

  // Whether `event` tells that the window was destroyed.
  bool Destroyed(const SDL_Event& event) const;
  // Whether the window system has reported errors about the window: it is gone.
  bool Lost() const;

 private:
  unsigned long x11_window_ = 0;
};

}  // namespace ansicomic
