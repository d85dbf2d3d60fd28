// The fixed colours that the renderer picks stand-ins from when it cannot send 24-bit colour:
// the xterm 256 colours beyond the first 16 (a 6x6x6 cube, 16 + 36r + 6g + b, levels 0, 95, 135,
// 175, 215, 255; and 24 greys, 232 + k, level 8 + 10k), and the 16 standard colours, taken as
// the VGA shows them, since that is what a terminal's 16 colours stand for. The standard colours
// are too few for the nearest to keep a hue (grey would fade through brown and blue): among them
// only those of about the colour's own hue, and the greys, may stand for it.
#include <array>
#include <limits>
#include <span>

#include "platform/terminal/oklab.h"
#include "platform/terminal/renderer.h"
#include "vga/palette.h"

namespace ansicomic {

namespace {

constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kFirst = 16;
constexpr int kCount = 240;
constexpr int kCubeCount = 216;

Rgb8 Xterm256Rgb(int index) {
  const int k = index - kFirst;
  if (k < kCubeCount)
    return {kCubeLevels[static_cast<std::size_t>(k / 36)],
            kCubeLevels[static_cast<std::size_t>(k / 6 % 6)],
            kCubeLevels[static_cast<std::size_t>(k % 6)]};
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (k - kCubeCount));
  return {grey, grey, grey};
}

// A fixed colour to choose from, with its chroma worked out once.
struct Candidate {
  Oklab colour;
  float chroma = 0;
};

Candidate MakeCandidate(Rgb8 colour) {
  const Oklab oklab = ToOklab(colour);
  return {oklab, ChromaOf(oklab)};
}

// The nearest candidate by StandInDistance; with `keep_hue`, only among those that KeepsHue
// allows (the greys always are).
std::size_t NearestOf(std::span<const Candidate> candidates, Rgb8 colour, bool keep_hue) {
  const Oklab wanted = ToOklab(colour);
  const float wanted_chroma = ChromaOf(wanted);
  std::size_t best = 0;
  float best_distance = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& candidate = candidates[i];
    if (keep_hue && !KeepsHue(wanted, candidate.colour)) continue;
    const float distance =
        StandInDistance(wanted, wanted_chroma, candidate.colour, candidate.chroma);
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

Rgb8 Xterm256Colour(std::uint8_t index) {
  if (index >= kFirst) return Xterm256Rgb(index);
  return ToRgb8(VgaTextPalette()[DacIndexForColour(AnsiToPcColour(index))]);
}

std::uint8_t NearestXterm256(Rgb8 colour) {
  static const std::array<Candidate, kCount> candidates = [] {
    std::array<Candidate, kCount> all{};
    for (int i = 0; i < kCount; ++i)
      all[static_cast<std::size_t>(i)] = MakeCandidate(Xterm256Rgb(kFirst + i));
    return all;
  }();
  return static_cast<std::uint8_t>(kFirst + NearestOf(candidates, colour, false));
}

std::uint8_t NearestStandardColour(Rgb8 colour, int count) {
  static const std::array<Candidate, 16> all16 = [] {
    std::array<Candidate, 16> all{};
    for (std::uint8_t i = 0; i < 16; ++i) all[i] = MakeCandidate(Xterm256Colour(i));
    return all;
  }();
  return static_cast<std::uint8_t>(
      NearestOf(std::span(all16).first(count >= 16 ? 16 : 8), colour, true));
}

}  // namespace ansicomic
