#include "platform/window/window_loss.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdlib>

namespace ansicomic {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
std::atomic<unsigned long> g_watched_window{0};
std::atomic<bool> g_window_lost{false};
XErrorHandler g_previous_handler = nullptr;

// Errors about our window mean it is gone; others go on to the handler that was there before.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->resourceid != 0 && error->resourceid == g_watched_window.load()) {
    g_window_lost.store(true);
    return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(display, error) : 0;
}

// The connection to the display is gone, and with it the window: Xlib does not let the program
// go on, so it ends here as a closed window ends it, without Xlib's message.
int OnXConnectionLost(Display*) { std::_Exit(255); }
#endif

}  // namespace

WindowLossWatch::WindowLossWatch(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  x11_window_ = info.info.x11.window;
  g_watched_window.store(x11_window_);
  g_window_lost.store(false);
  XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) g_previous_handler = previous;
  XSetIOErrorHandler(OnXConnectionLost);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

bool WindowLossWatch::Destroyed(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.type != SDL_SYSWMEVENT || x11_window_ == 0) return false;
  const SDL_SysWMmsg* message = event.syswm.msg;
  const bool destroyed = message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
                         message->msg.x11.event.type == DestroyNotify &&
                         message->msg.x11.event.xdestroywindow.window == x11_window_;
  destroyed_ = destroyed_ || destroyed;
  return destroyed;
#else
  (void)event;
  return false;
#endif
}

bool WindowLossWatch::Lost() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  return x11_window_ != 0 && (destroyed_ || g_window_lost.load());
#else
  return false;
#endif
}

}  // namespace ansicomic
