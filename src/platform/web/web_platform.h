// The web back end: the show compiled to WebAssembly, in a page (site/index.html, site/page.js).
//
// The show's code runs unchanged on one thread; every wait hands control back to the browser
// (Asyncify unwinds the stack and rewinds it when the page wakes the program), so the page keeps
// handling its events and drawing while the show waits. The clock is the page's show clock:
// performance.now() with the time the tab spent hidden taken out, so a hidden tab (whose timers
// the browser slows down) stops the story and it goes on where it was when shown again.
//
// Pixels: Present only keeps the newest frame (WebPicture). The page wakes the show just before
// the browser's animation frames (a wait that ends between two of them ends at the next), and
// when the show goes back to sleep with a picture that differs from the canvas, the page draws
// the cells that changed, which the browser shows at that frame. Keys, taps and the break request
// arrive through the functions that page.js calls (web_exports.cpp) into one queue, which the
// waits hand to the console.
#pragma once

#include <optional>

#include "platform/platform.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_picture.h"

namespace ansicomic {

class WebPlatform final : public Platform {
 public:
  WebPlatform();

  void Present(const Frame& frame) override;
  PlatformTime Now() override;
  void WaitUntil(PlatformTime deadline, InputSink& input) override;
  void WaitForInput(InputSink& input) override;
  void PollInput(InputSink& input) override;
  void Tone(std::uint16_t freq_hz) override;
  void Silence() override;
  void Beep() override;

  // The time spent waiting for a person (in WaitForInput) since the start.
  PlatformTime KeyWaits() const { return key_waits_; }

 private:
  // Sleeps until `until` on the show's clock, or until the page has news (a key, the tab shown
  // again); for ever with no `until`.
  void Sleep(std::optional<PlatformTime> until);
  void AskForDrawing();
  PlatformTime key_waits_{0};
};

// The show's clock, from zero when the WebPlatform was made; the same as WebPlatform::Now.
PlatformTime ShowTime();

// What page.js hands to the running show, and what it draws. One of each per page.
WebPicture& PagePicture();
// Queues a key for the console; returns false for a key that the show does not take.
bool QueueWebInput(WebInput input);

}  // namespace ansicomic
