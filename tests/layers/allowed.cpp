// What a back end may include: the seam and the VGA's colours.
#include "platform/frame.h"
#include "vga/colour.h"

namespace ansicomic {
bool ProbeBlinks(const Frame& frame) { return AnyCellBlinks(frame); }
}  // namespace ansicomic
