// The show's landmarks as they appear in the frames it presents, found without any help from the
// show itself, so watching it changes nothing in it:
//
// - A screen is shown when a fade-in ends: the display's palette becomes the full palette again
//   after a present with any other palette. (The first step of a fade-out writes the full
//   palette unchanged, so it is never taken for one.)
// - A scene starts when rows 1 to 15 go blank (columns 1 to 79) while the full palette shows:
//   the story picture's first step, the one blanking that does not happen behind a black
//   palette. Every other clearing of the show (a page change, a boom, the tally) happens after a
//   fade-out, and a pause prompt clears only the rows below the picture.
#pragma once

#include <cstdint>

#include "platform/frame.h"

namespace ansicomic {

enum class Landmark : std::uint8_t {
  kNone,
  kScreenShown,
  kSceneStart,
};

class LandmarkWatcher {
 public:
  // `full_palette`: the palette every fade-in of the show raises (the one found at start).
  explicit LandmarkWatcher(const DacPalette& full_palette) : full_palette_(full_palette) {}

  // Looks at the next presented frame.
  Landmark See(const Frame& frame);

  int ScenesStarted() const { return scenes_started_; }

 private:
  DacPalette full_palette_;
  bool seen_any_ = false;
  bool palette_was_full_ = false;
  bool picture_rows_were_blank_ = false;
  int scenes_started_ = 0;
};

// Whether every cell of the screen holds a blank.
bool ScreenBlank(const Frame& frame);

}  // namespace ansicomic
