// A platform that passes everything on to a window and on the way writes the picture
// that the window shows as a PNG file, once: for tests and documentation. The picture is taken at
// `at` or at the first wait after it, and not before the frame has stood unchanged for `steady`,
// so that a program running late is still caught on a settled picture, not in the middle of a
// fade.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/forwarding_platform.h"

namespace ansicomic {

struct ScreenshotOptions {
  std::string path;
  PlatformTime at{0};
  PlatformTime steady{0};
};

class ScreenshotPlatform final : public ForwardingPlatform {
 public:
  // Reads the picture that the window shows, 720x400, each pixel 0x00RRGGBB.
  using ReadPicture = std::function<bool(std::vector<std::uint32_t>&)>;

  ScreenshotPlatform(Platform& inner, ReadPicture read_picture, ScreenshotOptions options);

  bool Taken() const { return !pending_; }

  void Present(const Frame& frame) override;
  void WaitUntil(PlatformTime deadline, InputSink& input) override;
  void WaitForInput(InputSink& input) override;
  void PollInput(InputSink& input) override;

 private:
  PlatformTime Due() const;
  void TakeIfDue();

  ReadPicture read_picture_;
  ScreenshotOptions options_;
  bool pending_ = true;
  Frame frame_;
  bool have_frame_ = false;
  PlatformTime frame_since_{0};  // when frame_ was first presented
};

}  // namespace ansicomic
