/*
 * Numbers, names and encodes snapshots as PNG files within an OutputSet, and once that set has
 * failed, later pictures are not even drawn. WritePictures runs the same sink over a finished list
 * and then commits.
 */
#include "record/pictures.h"

#include <cstdio>

#include "files/output_files.h"
#include "pixels/png_file.h"
#include "pixels/rasteriser.h"
#include "vga/colour.h"

namespace ansicomic {

std::string PictureFileName(std::size_t index, const Snapshot& snapshot) {
  // Room for the 20 digits of the largest 64-bit index, the dash and the NUL; index 0 gives "01-"
  // and index 99 gives "100-".
  char number[24];
  std::snprintf(number, sizeof number, "%02zu-", index + 1);
  return number + snapshot.name + ".png";
}

PictureSink::PictureSink(OutputSet& outputs, std::string folder, PictureAspect aspect)
    : outputs_(outputs), folder_(std::move(folder)), picture_(aspect) {}

void PictureSink::Snap(const Snapshot& snapshot) {
  // Counted before the early returns, so the number is the snapshot's place in the show whether or
  // not its file gets written.
  const std::size_t index = count_++;
  if (outputs_.Failed()) return;
  OutputFile* file = outputs_.Open(folder_ + "/" + PictureFileName(index, snapshot));
  if (file == nullptr) return;
  const long long at_us = snapshot.at.count();
  const std::string png =
      EncodePng(picture_.Draw(snapshot.frame, BlinkPhaseOn(at_us), CursorPhaseOn(at_us)),
                picture_.Width(), picture_.Height());
  if (png.empty())
    file->Fail("encoding the picture", "libpng could not encode it");
  else
    file->Write(png);
}

std::string WritePictures(const std::vector<Snapshot>& snapshots, const std::string& folder,
                          PictureAspect aspect) {
  OutputSet outputs;
  PictureSink pictures(outputs, folder, aspect);
  for (const Snapshot& snapshot : snapshots) pictures.Snap(snapshot);
  outputs.Commit();
  return outputs.Error();
}

}  // namespace ansicomic
