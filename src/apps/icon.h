// The icon of ansicomic-window, for the desktop and for the window itself, drawn from the show's
// own art: the first letter of the logo page as the window version's rasteriser draws it, at
// full intensity, on a transparent square with a clear margin all round, so that nothing of the
// next letter shows at an edge.
//
// At the small sizes (below kDetailedIconSize) the letter is drawn as its cells filled, not as its
// glyphs: shrunk to 16 pixels, the glyphs' dots and thin strokes would blur into a dim smudge,
// while the filled cells keep the letter's outline sharp.
#pragma once

#include <cstdint>
#include <vector>

#include "pixels/rasteriser.h"

namespace ansicomic {

// The letter's cells on the logo page (columns 2-12, rows 3-11), and the page it is on.
inline constexpr char kIconPage[] = "logo-page";
inline constexpr CellArea kIconLetter{2, 3, 12, 11};
inline constexpr int kDetailedIconSize = 128;
// The size ansicomic-window gives its window: window managers shrink it for title bars.
inline constexpr int kWindowIconSize = 64;
// Below this, no pixel would be left for the letter between its edge and the margin.
inline constexpr int kSmallestIconSize = 8;

// The icon, `size` x `size` pixels row by row from the top left, each 0xAARRGGBB with alpha not
// premultiplied (0 transparent, 255 opaque); empty when `size` is below kSmallestIconSize or the
// page cannot be drawn.
std::vector<std::uint32_t> DrawIcon(int size);

}  // namespace ansicomic
