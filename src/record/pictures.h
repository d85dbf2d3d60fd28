// The recording's snapshots drawn as the window display draws them, one PNG file each, written
// as the show reaches them: at 4:3 unless asked for the raster as it is (see picture_aspect.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/picture_aspect.h"
#include "record/recorder.h"

namespace ansicomic {

class OutputSet;

// "NN-NAME.png": the snapshot's place in the show (from 01) and its name.
std::string PictureFileName(std::size_t index, const Snapshot& snapshot);

// Each snapshot as a PNG in `folder` (which must exist), among the files of `outputs`.
class PictureSink final : public RecordingSink {
 public:
  PictureSink(OutputSet& outputs, std::string folder, PictureAspect aspect = PictureAspect::k4By3);
  void Snap(const Snapshot& snapshot) override;

 private:
  OutputSet& outputs_;
  std::string folder_;
  std::size_t count_ = 0;
  AspectPicture picture_;
};

// Writes every snapshot into `folder`, all or none. Returns an empty string on success, else
// the failure (see OutputSet::Error).
std::string WritePictures(const std::vector<Snapshot>& snapshots, const std::string& folder,
                          PictureAspect aspect = PictureAspect::k4By3);

}  // namespace ansicomic
