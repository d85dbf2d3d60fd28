// The built-in screen pages drawn as the show draws them, on a console of their own: for the
// pictures made from the art (the icon) and for the tests that compare with them.
#pragma once

#include <span>
#include <vector>

#include "platform/frame.h"
#include "show/pages.h"

namespace ansicomic {

// A fresh console with the show's start-up state (the interpreter reset, the pages filled, the
// palette saved), on which `pages` are shown one after another with ShowPage, its fades
// included: the display as each page leaves it. Fewer frames than pages only if a page ended
// the run.
std::vector<Frame> DrawScreenPages(std::span<const ScreenPage* const> pages);

}  // namespace ansicomic
