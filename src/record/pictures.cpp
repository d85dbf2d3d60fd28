#include "record/pictures.h"

#include <cstdio>

#include "pixels/png_file.h"
#include "pixels/rasteriser.h"
#include "video/colour.h"

namespace ansicomic {

std::string PictureFileName(std::size_t index, const Snapshot& snapshot) {
  char number[24];
  std::snprintf(number, sizeof number, "%02zu-", index + 1);
  return number + snapshot.name + ".png";
}

std::string WritePictures(const std::vector<Snapshot>& snapshots, const std::string& folder) {
  std::vector<std::uint32_t> pixels(kPicturePixels);
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    const Snapshot& snapshot = snapshots[i];
    const long long at_us = snapshot.at.count();
    RasteriseFrame(snapshot.frame, BlinkPhaseOn(at_us), CursorPhaseOn(at_us), pixels);
    const std::string path = folder + "/" + PictureFileName(i, snapshot);
    if (!WritePng(path, pixels, kPictureWidth, kPictureHeight)) return path;
  }
  return {};
}

}  // namespace ansicomic
