// What a picture drawn from one frame must redraw to show another: for a display that keeps
// its picture and redraws only the cells whose look changed (the window, the web page).
#pragma once

#include <optional>

#include "pixels/rasteriser.h"
#include "platform/frame.h"

namespace ansicomic {

// The two phases a picture of a frame is drawn in (see RasteriseFrame).
struct PicturePhases {
  bool blink_on = true;
  bool cursor_on = true;
  friend bool operator==(PicturePhases, PicturePhases) = default;
};

// The cells whose picture may differ between `drawn`, drawn in `drawn_phases`, and `next` in
// `next_phases`: the cells that differ, the blinking ones when the blink phase differs, those
// that a cursor leaves, comes to or changes colour on, and, when the palettes differ, those whose
// background or shown foreground they change (a fade leaves black blanks alone). Nothing when the
// two pictures are the same.
std::optional<CellArea> ChangedCellArea(const Frame& drawn, PicturePhases drawn_phases,
                                        const Frame& next, PicturePhases next_phases);

}  // namespace ansicomic
