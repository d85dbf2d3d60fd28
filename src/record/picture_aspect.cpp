/*
 * Reads the names of the two aspects and draws frames in two steps, rasterising into one buffer
 * and, at 4:3 only, scaling that into a second.
 */
#include "record/picture_aspect.h"

#include "pixels/monitor_picture.h"
#include "pixels/rasteriser.h"

namespace ansicomic {

std::optional<PictureAspect> ParsePictureAspect(std::string_view text) {
  if (text == "4:3") return PictureAspect::k4By3;
  if (text == "raw") return PictureAspect::kRaw;
  return std::nullopt;
}

// At raw the second buffer stays empty, as Draw then returns the raster itself, so the choice here
// must match the one in Draw.
AspectPicture::AspectPicture(PictureAspect aspect)
    : aspect_(aspect),
      width_(aspect == PictureAspect::k4By3 ? kMonitorWidth : kPictureWidth),
      height_(aspect == PictureAspect::k4By3 ? kMonitorHeight : kPictureHeight),
      raster_(kPicturePixels),
      picture_(aspect == PictureAspect::k4By3 ? kMonitorPixels : 0) {}

std::span<const std::uint32_t> AspectPicture::Draw(const Frame& frame, bool blink_phase_on,
                                                   bool cursor_phase_on) {
  RasteriseFrame(frame, blink_phase_on, cursor_phase_on, raster_);
  if (aspect_ == PictureAspect::kRaw) return raster_;
  ScaleToMonitor(raster_, picture_);
  return picture_;
}

}  // namespace ansicomic
