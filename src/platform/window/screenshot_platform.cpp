/*
 * Wraps another platform and, while passing calls through, writes one picture to a PNG file.
 * Present restarts the steadiness clock whenever the frame changes; the waits and the poll then
 * compare the inner platform's clock with the due time. Once an attempt has been made, calls are
 * only forwarded.
 */
#include "platform/window/screenshot_platform.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "files/safe_text.h"
#include "pixels/png_file.h"
#include "pixels/rasteriser.h"
#include "platform/shared/refresh_clock.h"

namespace ansicomic {

namespace {

// Passes input on, noting whether any came.
class NotingSink final : public InputSink {
 public:
  explicit NotingSink(InputSink& inner) : inner_(inner) {}
  void PushKey(std::uint8_t code) override {
    inner_.PushKey(code);
    any = true;
  }
  void PushExtendedKey(std::uint8_t scan_code) override {
    inner_.PushExtendedKey(scan_code);
    any = true;
  }
  void RequestBreak() override {
    inner_.RequestBreak();
    any = true;
  }
  bool any = false;

 private:
  InputSink& inner_;
};

}  // namespace

ScreenshotPlatform::ScreenshotPlatform(Platform& inner, ReadPicture read_picture,
                                       ScreenshotOptions options)
    : ForwardingPlatform(inner),
      read_picture_(std::move(read_picture)),
      options_(std::move(options)) {}

void ScreenshotPlatform::Present(const Frame& frame) {
  // The first frame counts as a change even if it equals the default-made frame_. After the
  // attempt, frames are no longer compared or copied.
  if (pending_ && (!have_frame_ || frame != frame_)) {
    frame_ = frame;
    have_frame_ = true;
    frame_since_ = Inner().Now();
  }
  Inner().Present(frame);
  TakeIfDue();
}

// A frame is on the window by the display's refresh after its present.
PlatformTime ScreenshotPlatform::Due() const {
  // With `at` 5 s, `steady` 1 s and a change at 4.8 s, the picture is due one refresh after 5.8 s.
  return std::max(options_.at, frame_since_ + options_.steady + RefreshTime(1));
}

void ScreenshotPlatform::TakeIfDue() {
  if (!pending_ || Inner().Now() < Due()) return;
  // Cleared before the attempt, so a failure is reported once and not tried again.
  pending_ = false;
  std::vector<std::uint32_t> picture;
  if (!read_picture_(picture) || !WritePng(options_.path, picture, kPictureWidth, kPictureHeight)) {
    std::fprintf(stderr, "ansicomic-window: cannot write the screenshot %s\n",
                 SafeToShow(options_.path).c_str());
  }
}

// Each wait is cut once at the moment the picture is due.
void ScreenshotPlatform::WaitUntil(PlatformTime deadline, InputSink& input) {
  if (pending_ && Due() < deadline) {
    Inner().WaitUntil(Due(), input);
    TakeIfDue();
  }
  Inner().WaitUntil(deadline, input);
}

void ScreenshotPlatform::WaitForInput(InputSink& input) {
  if (pending_) {
    NotingSink noting(input);
    Inner().WaitUntil(Due(), noting);
    TakeIfDue();
    // Input during the first wait already answers the caller; waiting on would demand a second
    // key.
    if (noting.any) return;
  }
  Inner().WaitForInput(input);
}

void ScreenshotPlatform::PollInput(InputSink& input) {
  Inner().PollInput(input);
  TakeIfDue();
}

}  // namespace ansicomic
