// Shrinking a part of a picture to a square of another size, each new pixel the average of the
// area it covers (fractions of a pixel counted as such). That keeps thin strokes of a glyph as
// lighter pixels instead of dropping them, which is what an icon drawn from text needs. (The
// window's PictureScaler blends two dots per pixel: right for enlarging, but shrinking 144 dots
// to 16 that way would skip most strokes.)
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ansicomic {

struct PictureArea {
  int left = 0;
  int top = 0;
  int side = 0;  // a square of side x side pixels
};

// `pixels` is a picture `width` pixels wide, 0x00RRGGBB row by row from the top left. Returns
// `size` x `size` pixels made from `area`, or nothing when the area is not inside the picture.
std::vector<std::uint32_t> ScaleSquare(std::span<const std::uint32_t> pixels, int width,
                                       PictureArea area, int size);

}  // namespace ansicomic
