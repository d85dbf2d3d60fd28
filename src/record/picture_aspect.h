// The pictures of the PNGs and the GIF: at 4:3 as a VGA monitor showed them (800x600, see
// pixels/monitor_picture.h), or the rasteriser's 720x400 as they are, one pixel per dot, which
// the window and the web page draw before they scale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace ansicomic {

enum class PictureAspect : std::uint8_t { k4By3, kRaw };

// "4:3" or "raw", as the recorder's --aspect takes them.
std::optional<PictureAspect> ParsePictureAspect(std::string_view text);

// Draws frames at one aspect, into a picture of its own.
class AspectPicture {
 public:
  explicit AspectPicture(PictureAspect aspect);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The picture of `frame` with its blink and cursor phases, 0x00RRGGBB row by row; valid
  // until the next call.
  std::span<const std::uint32_t> Draw(const Frame& frame, bool blink_phase_on,
                                      bool cursor_phase_on);

 private:
  PictureAspect aspect_;
  int width_;
  int height_;
  std::vector<std::uint32_t> raster_;
  std::vector<std::uint32_t> picture_;  // at 4:3 only
};

}  // namespace ansicomic
