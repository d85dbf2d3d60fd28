// The show's data types and its program-lifetime state.
#pragma once

#include <array>

#include "ansi/short_string.h"
#include "platform/frame.h"

namespace ansicomic {

using ScreenPage = std::array<ShortString, 25>;   // line n belongs to screen row n
using StoryPicture = std::array<ShortString, 15>;  // rows 1 to 15, above the story text

// The display palette as found at start-up; every fade-in of the show raises it.
extern DacPalette SavedPalette;

}  // namespace ansicomic
