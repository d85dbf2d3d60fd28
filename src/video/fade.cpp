/*
 * Both fades scale one unchanging base palette at every level, so rounding losses do not add up
 * from step to step. The calls block: they return once the last level's delay is over.
 */
#include "video/fade.h"

#include <algorithm>

#include "console/console.h"
#include "video/dac.h"

namespace ansicomic {

namespace {

std::uint8_t AtLevel(std::uint8_t component, int level) {
  // The product is an int, so 63 * 50 = 3150 does not overflow; it gives 31.
  return static_cast<std::uint8_t>(component * level / 100);
}

void WritePaletteAtLevel(const DacPalette& base, int level) {
  for (std::size_t i = 0; i < base.size(); ++i) {
    const DacEntry entry = base[i];
    SetDacEntry(static_cast<std::uint8_t>(i), AtLevel(entry.red, level),
                AtLevel(entry.green, level), AtLevel(entry.blue, level));
  }
}

}  // namespace

void FadeOut(std::uint8_t percent, std::uint16_t step_delay_ms) {
  const int last_level = 100 - std::min<int>(percent, 100);
  DacPalette base;
  // The copy comes first because each step overwrites the entries it would read.
  for (std::size_t i = 0; i < base.size(); ++i)
    GetDacEntry(static_cast<std::uint8_t>(i), base[i].red, base[i].green, base[i].blue);
  for (int level = 100; level >= last_level; --level) {
    WritePaletteAtLevel(base, level);
    Delay(step_delay_ms);
  }
}

void FadeIn(std::uint8_t percent, std::uint16_t step_delay_ms, const DacPalette& palette) {
  const int last_level = std::min<int>(percent, 100);
  for (int level = 0; level <= last_level; ++level) {
    WritePaletteAtLevel(palette, level);
    Delay(step_delay_ms);
  }
}

}  // namespace ansicomic
