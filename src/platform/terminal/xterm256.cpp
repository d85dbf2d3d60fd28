// The xterm 256-colour palette beyond the first 16: a 6x6x6 cube (16 + 36r + 6g + b, levels 0,
// 95, 135, 175, 215, 255) and a ramp of 24 greys (232 + k, level 8 + 10k). Distance in RGB is
// separable, so the nearest cube colour is the nearest level on each axis; the nearest grey is
// the one nearest the mean of the three components. The answer is the nearer of those two.
#include <algorithm>
#include <array>

#include "platform/terminal/renderer.h"

namespace ansicomic {

namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
int CubeLevel(int step) { return kCubeLevels[static_cast<std::size_t>(step)]; }
constexpr int kCubeFirst = 16;
constexpr int kGreyFirst = 232;
constexpr int kGreyCount = 24;

constexpr int GreyLevel(int step) { return 8 + 10 * step; }

// The cube step whose level is nearest `value`; the boundaries are the midpoints of the levels.
constexpr int NearestCubeStep(int value) {
  if (value < 48) return 0;
  if (value < 115) return 1;
  return (value - 35) / 40;
}

int Square(int value) { return value * value; }

int DistanceSquared(Rgb8 colour, int red, int green, int blue) {
  return Square(colour.red - red) + Square(colour.green - green) + Square(colour.blue - blue);
}

}  // namespace

std::uint8_t NearestXterm256(Rgb8 colour) {
  const int red_step = NearestCubeStep(colour.red);
  const int green_step = NearestCubeStep(colour.green);
  const int blue_step = NearestCubeStep(colour.blue);
  const int cube_distance =
      DistanceSquared(colour, CubeLevel(red_step), CubeLevel(green_step), CubeLevel(blue_step));

  // The grey nearest the mean, (sum / 3 - 8) / 10 rounded; its neighbours settle rounding.
  const int sum = colour.red + colour.green + colour.blue;
  const int guess = std::clamp((sum - 24 + 15) / 30, 0, kGreyCount - 1);
  int grey_step = guess;
  int grey_distance = DistanceSquared(colour, GreyLevel(guess), GreyLevel(guess), GreyLevel(guess));
  for (int step : {guess - 1, guess + 1}) {
    if (step < 0 || step >= kGreyCount) continue;
    const int level = GreyLevel(step);
    const int distance = DistanceSquared(colour, level, level, level);
    if (distance < grey_distance) {
      grey_distance = distance;
      grey_step = step;
    }
  }

  if (grey_distance < cube_distance) return static_cast<std::uint8_t>(kGreyFirst + grey_step);
  return static_cast<std::uint8_t>(kCubeFirst + 36 * red_step + 6 * green_step + blue_step);
}

}  // namespace ansicomic
