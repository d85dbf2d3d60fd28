#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <array>
#include <cmath>

namespace ansicomic {

namespace {

// The page's side of the seam, in site/page.js. PageSleep unwinds the show's stack (Asyncify)
// until the page calls wakeUp: a callback rather than a promise, as the page wakes the show up to
// seventy times a second and every object it makes then is work for the browser.
// clang-format off
EM_JS(double, PageClockMs, (), { return Module.ansicomic.showClock(); });
EM_JS(void, PageSleep, (double ms), {
  Asyncify.handleSleep(function (wakeUp) { Module.ansicomic.sleep(ms, wakeUp); });
});
EM_JS(void, PageRequestDrawing, (int needed), { Module.ansicomic.requestDrawing(needed !== 0); });
EM_JS(void, PageTone, (int freq_hz), { Module.ansicomic.tone(freq_hz); });
EM_JS(void, PageBeep, (), { Module.ansicomic.beep(); });
EM_JS(void, PageWaitingForKey, (int waiting), { Module.ansicomic.waitingForKey = waiting != 0; });
// clang-format on

// Keys typed faster than the show takes them wait here, as in the BIOS's buffer.
class InputQueue {
 public:
  void Push(InputEvent input) {
    if (count_ == items_.size()) return;  // a full buffer drops the key
    items_[(head_ + count_++) % items_.size()] = input;
  }
  // Hands everything queued to `sink`; returns whether anything was handed.
  bool Deliver(InputSink& sink) {
    const bool any = count_ > 0;
    for (; count_ > 0; --count_, head_ = (head_ + 1) % items_.size()) {
      ansicomic::Deliver(items_[head_], sink);
    }
    return any;
  }

 private:
  std::array<InputEvent, 32> items_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

InputQueue g_input;
PlatformTime g_show_start{0};

PlatformTime PageClock() {
  return PlatformTime(static_cast<long long>(std::floor(PageClockMs() * 1000.0)));
}

}  // namespace

PlatformTime ShowTime() { return PageClock() - g_show_start; }

WebPicture& PagePicture() {
  static WebPicture picture;
  return picture;
}

bool QueueWebInput(WebInput input) {
  if (!input) return false;
  g_input.Push(*input);
  return true;
}

WebPlatform::WebPlatform() { g_show_start = PageClock(); }

PlatformTime WebPlatform::Now() { return ShowTime(); }

// Also takes back a drawing asked for earlier when the picture is again what the canvas shows.
void WebPlatform::AskForDrawing() {
  PageRequestDrawing(PagePicture().NeedsDrawing(Now().count()) ? 1 : 0);
}

void WebPlatform::Present(const Frame& frame) {
  PagePicture().Present(frame);
  AskForDrawing();
}

void WebPlatform::Sleep(std::optional<PlatformTime> until) {
  // A blinking picture needs drawing at its next flip even while nothing else happens.
  const std::optional<long long> flip = PagePicture().NextFlip(Now().count());
  if (flip && (!until || PlatformTime(*flip) < *until)) until = PlatformTime(*flip);
  if (!until) {
    PageSleep(-1);
    return;
  }
  const PlatformTime left = *until - Now();
  if (left <= PlatformTime(0)) return;
  // Rounded up: waking a little late is absorbed by the console, waking early would spin.
  PageSleep(std::ceil(static_cast<double>(left.count()) / 1000.0));
}

// The console presents before every wait and every poll, and Present has asked for the frame's
// drawing: the waits ask again only after a sleep, in which a blink or cursor phase may have
// turned.
void WebPlatform::WaitUntil(PlatformTime deadline, InputSink& input) {
  g_input.Deliver(input);
  while (Now() < deadline) {
    Sleep(deadline);
    AskForDrawing();
    g_input.Deliver(input);
  }
}

void WebPlatform::WaitForInput(InputSink& input) {
  const PlatformTime start = Now();
  PageWaitingForKey(1);
  while (!g_input.Deliver(input)) {
    Sleep(std::nullopt);
    AskForDrawing();
  }
  PageWaitingForKey(0);
  key_waits_ += Now() - start;
}

void WebPlatform::PollInput(InputSink& input) { g_input.Deliver(input); }

void WebPlatform::Tone(std::uint16_t freq_hz) { PageTone(freq_hz); }
void WebPlatform::Silence() { PageTone(0); }
void WebPlatform::Beep() { PageBeep(); }

}  // namespace ansicomic
