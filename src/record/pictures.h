// The recording's snapshots drawn as the window display draws them, one PNG file each.
#pragma once

#include <string>
#include <vector>

#include "record/recorder.h"

namespace ansicomic {

// "NN-NAME.png": the snapshot's place in the show (from 01) and its name.
std::string PictureFileName(std::size_t index, const Snapshot& snapshot);

// Writes every snapshot into `folder`, which must exist. Returns an empty string on success,
// else the path of the file that could not be written (that file is left out; the ones before
// it stay).
std::string WritePictures(const std::vector<Snapshot>& snapshots, const std::string& folder);

}  // namespace ansicomic
