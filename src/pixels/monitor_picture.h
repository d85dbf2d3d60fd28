// The raster as a VGA monitor showed it: 4:3, where the raster's 720x400 dots are 1.8:1. Shown
// at 800x600, each 9x16 cell becomes a 10x24 block, the same in every cell, so that every text
// row and column looks alike (a 720x540 picture would need rows of 21.6 lines: some of 21 and
// some of 22, thickening some strokes and not others):
//
// - across, the ninth dot, the gap between characters, is drawn twice; the eight dots of a
//   glyph stay as they are;
// - down, each pair of scan lines becomes three lines: the first, their mean, the second, so
//   that every scan line shows as one and a half lines and no stroke is thicker than another.
//
// The picture holds the raster's colours and the means of vertically neighbouring pairs of
// them: at most 136 colours where the raster has 16, so a GIF's colour table still holds them
// all exactly.
#pragma once

#include <cstdint>
#include <span>

#include "pixels/rasteriser.h"

namespace ansicomic {

inline constexpr int kMonitorCellWidth = kCellWidth + 1;                  // 10
inline constexpr int kMonitorCellHeight = kCellHeight * 3 / 2;            // 24
inline constexpr int kMonitorWidth = kScreenColumns * kMonitorCellWidth;  // 800
inline constexpr int kMonitorHeight = kScreenRows * kMonitorCellHeight;   // 600
inline constexpr std::size_t kMonitorPixels = std::size_t{kMonitorWidth} * kMonitorHeight;

// The mean of two 0x00RRGGBB colours, channel by channel, halves rounded up.
constexpr std::uint32_t MeanColour(std::uint32_t a, std::uint32_t b) {
  return (a | b) - (((a ^ b) & 0xFEFEFE) >> 1);
}

// Draws the kMonitorWidth x kMonitorHeight picture of `raster` (kPictureWidth x kPictureHeight,
// 0x00RRGGBB row by row) into `out`; does nothing if either is too small.
void ScaleToMonitor(std::span<const std::uint32_t> raster, std::span<std::uint32_t> out);

}  // namespace ansicomic
