#include "apps/icon.h"

#include <algorithm>
#include <optional>

#include "harness/page_drawing.h"
#include "pixels/area_scale.h"
#include "show/pages.h"

namespace ansicomic {
namespace {

constexpr int kLetterColumns = kIconLetter.right - kIconLetter.left + 1;
constexpr int kLetterRows = kIconLetter.bottom - kIconLetter.top + 1;
constexpr int kLetterWidth = kLetterColumns * kCellWidth;  // 99 dots
constexpr int kLetterHeight = kLetterRows * kCellHeight;   // 144 dots
static_assert(kLetterWidth <= kLetterHeight);

struct DrawnPage {
  Frame frame;
  std::vector<std::uint32_t> pixels;  // kPictureWidth x kPictureHeight, 0x00RRGGBB
};

// The page as the show leaves it once it has faded in, and as the window version draws that.
std::optional<DrawnPage> DrawPage() {
  const ScreenPage* const page[] = {FindScreenPage(kIconPage)};
  if (page[0] == nullptr) return std::nullopt;
  std::vector<Frame> frames = DrawScreenPages(page);
  if (frames.empty()) return std::nullopt;
  DrawnPage drawn{frames.front(), std::vector<std::uint32_t>(kPicturePixels, 0)};
  RasteriseFrame(drawn.frame, true, false, drawn.pixels);
  return drawn;
}

bool Blank(std::uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

// The letter as 255 in a grey picture of `side` x `side` dots, centred, and 0 everywhere else:
// its cells that are not blank or, with `strokes_only`, the dots that the rasteriser drew lit (not
// black) in them.
std::vector<std::uint32_t> LetterMask(const DrawnPage& page, int side, bool strokes_only) {
  const int left = (side - kLetterWidth) / 2;
  const int top = (side - kLetterHeight) / 2;
  constexpr std::uint32_t kLit = 0xFFFFFF;
  std::vector<std::uint32_t> mask(static_cast<std::size_t>(side) * static_cast<std::size_t>(side),
                                  0);
  for (int row = 0; row < kLetterRows * kCellHeight; ++row) {
    for (int column = 0; column < kLetterColumns * kCellWidth; ++column) {
      const int screen_column = kIconLetter.left + column / kCellWidth;
      const int screen_row = kIconLetter.top + row / kCellHeight;
      const auto x = static_cast<std::size_t>((kIconLetter.left - 1) * kCellWidth + column);
      const auto y = static_cast<std::size_t>((kIconLetter.top - 1) * kCellHeight + row);
      const bool lit = !Blank(page.frame.At(screen_column, screen_row).ch) &&
                       (!strokes_only || page.pixels[y * kPictureWidth + x] != 0);
      if (lit)
        mask[static_cast<std::size_t>(top + row) * static_cast<std::size_t>(side) +
             static_cast<std::size_t>(left + column)] = kLit;
    }
  }
  return mask;
}

// Coverage (0-255) of the square `mask`, `side` dots wide, shrunk to `size` x `size`.
std::vector<int> Coverage(const std::vector<std::uint32_t>& mask, int side, int size) {
  const std::vector<std::uint32_t> scaled = ScaleSquare(mask, side, {0, 0, side}, size);
  std::vector<int> coverage(scaled.size());
  std::transform(scaled.begin(), scaled.end(), coverage.begin(),
                 [](std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); });
  return coverage;
}

// The most of `coverage` within `radius` pixels (a disc) of each pixel: the outline's coverage.
std::vector<int> Grown(const std::vector<int>& coverage, int size, int radius) {
  std::vector<int> grown(coverage.size(), 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          const int from_x = x + dx, from_y = y + dy;
          if (dx * dx + dy * dy > radius * radius + radius || from_x < 0 || from_y < 0 ||
              from_x >= size || from_y >= size)
            continue;
          int& most = grown[static_cast<std::size_t>(y * size + x)];
          most = std::max(most, coverage[static_cast<std::size_t>(from_y * size + from_x)]);
        }
  return grown;
}

// The letter's colour at full intensity: its brightest dot, raised until its strongest channel is
// 255, keeping the hue (the light grey of the art becomes white).
std::uint32_t FullIntensityColour(const DrawnPage& page) {
  std::uint32_t brightest = 0;
  int brightest_channel = 0;
  for (int row = 0; row < kLetterRows * kCellHeight; ++row) {
    for (int column = 0; column < kLetterColumns * kCellWidth; ++column) {
      const auto x = static_cast<std::size_t>((kIconLetter.left - 1) * kCellWidth + column);
      const auto y = static_cast<std::size_t>((kIconLetter.top - 1) * kCellHeight + row);
      const std::uint32_t pixel = page.pixels[y * kPictureWidth + x];
      const int strongest =
          static_cast<int>(std::max({(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF}));
      if (strongest > brightest_channel) {
        brightest = pixel;
        brightest_channel = strongest;
      }
    }
  }
  if (brightest_channel == 0) return 0xFFFFFF;
  std::uint32_t raised = 0;
  for (int shift : {0, 8, 16})
    raised |= (((brightest >> shift) & 0xFF) * 255 / static_cast<std::uint32_t>(brightest_channel))
              << shift;
  return raised;
}

}  // namespace

std::vector<std::uint32_t> DrawIcon(int size) {
  if (size < kSmallestIconSize) return {};
  const std::optional<DrawnPage> page = DrawPage();
  if (!page) return {};
  // The letter's cells in its colour, edged in black so that it stands out on light backgrounds
  // too; at the large sizes the glyphs' strokes show in black on the cells, as in reverse video.
  // The square leaves a margin clear beyond the edge on every side: a pixel at the small sizes,
  // a sixteenth of the icon at the large ones.
  const int edge = std::max(1, size / 48);
  const int margin = std::max(edge + 1, size / 16);
  int side = kLetterHeight;
  while ((side - kLetterHeight) / 2 * size < margin * side) ++side;
  const std::vector<int> body = Coverage(LetterMask(*page, side, false), side, size);
  const std::vector<int> strokes = size >= kDetailedIconSize
                                       ? Coverage(LetterMask(*page, side, true), side, size)
                                       : std::vector<int>(body.size(), 0);
  const std::vector<int> edged = Grown(body, size, edge);
  const std::uint32_t colour = FullIntensityColour(*page);
  std::vector<std::uint32_t> icon(body.size());
  for (std::size_t i = 0; i < icon.size(); ++i) {
    const int alpha = edged[i];
    const int light = body[i] - strokes[i];  // of 255, as alpha is
    std::uint32_t pixel = static_cast<std::uint32_t>(alpha) << 24;
    if (alpha > 0)
      for (int shift : {0, 8, 16})
        pixel |= static_cast<std::uint32_t>(
                     (static_cast<int>((colour >> shift) & 0xFF) * light + alpha / 2) / alpha)
                 << shift;
    icon[i] = pixel;
  }
  return icon;
}

}  // namespace ansicomic
