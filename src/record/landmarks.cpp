/*
 * Finds landmarks by comparing each frame's palette and picture rows with those of the frame
 * before. See keeps that state itself, so it must get the frames in order.
 */
#include "record/landmarks.h"

#include <algorithm>

namespace ansicomic {

namespace {

constexpr int kPictureRows = 15;
constexpr int kPictureColumns = 79;  // the story picture's blanks stop short of a wrapping row

bool PictureRowsBlank(const Frame& frame) {
  for (int row = 1; row <= kPictureRows; ++row)
    for (int column = 1; column <= kPictureColumns; ++column)
      if (frame.At(column, row).ch != ' ') return false;
  return true;
}

}  // namespace

bool ScreenBlank(const Frame& frame) {
  return std::all_of(frame.cells.begin(), frame.cells.end(),
                     [](const Cell& cell) { return cell.ch == ' '; });
}

Landmark LandmarkWatcher::See(const Frame& frame) {
  const bool palette_full = frame.dac == full_palette_;
  const bool picture_rows_blank = PictureRowsBlank(frame);
  Landmark landmark = Landmark::kNone;
  // The first frame only sets the baseline; a full palette there is not a fade-in.
  if (seen_any_ && palette_full) {
    if (!palette_was_full_) {
      landmark = Landmark::kScreenShown;
    } else if (picture_rows_blank && !picture_rows_were_blank_) {
      landmark = Landmark::kSceneStart;
      ++scenes_started_;
    }
  }
  // Updated under any palette, so rows blanked in the dark do not count as newly blank when the
  // palette returns.
  seen_any_ = true;
  palette_was_full_ = palette_full;
  picture_rows_were_blank_ = picture_rows_blank;
  return landmark;
}

}  // namespace ansicomic
