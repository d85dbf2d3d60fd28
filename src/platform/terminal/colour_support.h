// Whether the terminal shows 24-bit colour or only the 256-colour palette.
#pragma once

#include <string_view>

#include "platform/terminal/colour_mode.h"

namespace ansicomic {

// COLORTERM is how terminal emulators announce 24-bit colour ("truecolor" or "24bit").
bool ColortermAnnouncesTrueColour(std::string_view colorterm);

// 24-bit colour when COLORTERM announces it or the terminfo entry of `term` has the RGB or Tc
// capability; otherwise the 256-colour palette. `colorterm` and `term` may be null.
ColourMode DetectColourMode(const char* colorterm, const char* term, int output_fd);

}  // namespace ansicomic
