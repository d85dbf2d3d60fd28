// Palette fades: the whole 256-entry DAC dimmed to black and raised again in timed steps, so the
// show changes screens unseen. A step at level L writes every component as component * L / 100,
// remainder dropped, to all 256 entries in ascending order, then waits `step_delay_ms`.
#pragma once

#include <cstdint>

#include "platform/frame.h"

namespace ansicomic {

// Dims the palette that the display holds now, from level 100 down to 100 - percent, in
// percent + 1 steps. A percent above 100 is taken as 100: the levels stay within 0 to 100.
void FadeOut(std::uint8_t percent, std::uint16_t step_delay_ms);

// Raises `palette` from black: levels 0 up to percent, percent + 1 steps; percent as above.
void FadeIn(std::uint8_t percent, std::uint16_t step_delay_ms, const DacPalette& palette);

}  // namespace ansicomic
