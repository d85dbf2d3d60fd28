// The rasteriser's pictures as the video's pictures: Y'CbCr 4:2:0 at twice the size, 1440x800,
// each dot a 2x2 square. A VGA text screen is all 1-pixel coloured strokes, and 4:2:0 keeps one
// colour sample for every 2x2 pixels: at the raster's own size a stroke's colour would be
// averaged with its neighbours'; at twice the size each colour sample covers exactly one dot,
// so every dot keeps its colour.
//
// The colours follow BT.709 in limited range, as the video says it does. A picture shows at
// most 16 colours, so each colour is converted once, into the code that decodes nearest to it
// (not merely the rounded one), and then looked up: exact for the 16 VGA colours, within 1 of
// every 8-bit channel for any colour of the DAC. Most pictures differ from the one before in a
// few rows of text; only the rows that changed are converted again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pixels/rasteriser.h"

namespace ansicomic {

inline constexpr int kVideoWidth = 2 * kPictureWidth;    // 1440
inline constexpr int kVideoHeight = 2 * kPictureHeight;  // 800

struct YuvCode {
  std::uint8_t y = 16;
  std::uint8_t cb = 128;
  std::uint8_t cr = 128;
  friend bool operator==(YuvCode, YuvCode) = default;
};

// The code whose decoded colour, rounded and clipped, is nearest to `rgb` (0x00RRGGBB).
YuvCode NearestYuvCode(std::uint32_t rgb);

// The three planes of a 4:2:0 picture of kVideoWidth x kVideoHeight.
struct YuvPlanes {
  std::uint8_t* y = nullptr;
  std::uint8_t* cb = nullptr;
  std::uint8_t* cr = nullptr;
  int y_stride = 0;  // bytes from one row to the next
  int chroma_stride = 0;
};

class YuvConverter {
 public:
  YuvConverter();

  // `raster`: kPictureWidth x kPictureHeight pixels, 0x00RRGGBB; does nothing if too small.
  void Convert(std::span<const std::uint32_t> raster, const YuvPlanes& out);

 private:
  void ConvertRow(const std::uint32_t* dots, int row);

  // The codes of the colours seen so far, by colour: open addressing, linear probing.
  struct Entry {
    std::uint32_t rgb = kEmpty;
    YuvCode code;
  };
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no 0x00RRGGBB colour
  static constexpr std::size_t kTableSize = 4096;      // a power of two

  YuvCode Lookup(std::uint32_t rgb);

  std::vector<Entry> table_;
  std::size_t entries_ = 0;
  // The picture converted last, as it was and as its planes.
  std::vector<std::uint32_t> last_raster_;
  std::vector<std::uint8_t> luma_;
  std::vector<std::uint8_t> cb_;
  std::vector<std::uint8_t> cr_;
  bool have_last_ = false;
};

}  // namespace ansicomic
