/*
 * Converts 8-bit sRGB colours to OKLab and measures how far apart two of them look. ToOklab reads
 * linear light from a table built once, on first use. The comparisons split the distance in the
 * (a, b) plane into a chroma part and a hue part, so that each can be weighted or tested by
 * itself.
 */
#include "platform/terminal/oklab.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ansicomic {

namespace {

// sRGB's transfer function undone: 8-bit values to linear light, looked up.
const std::array<float, 256>& LinearLight() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> linear{};
    for (std::size_t i = 0; i < linear.size(); ++i) {
      const double v = static_cast<double>(i) / 255.0;
      // The straight part of the curve ends between 10 (10/255 = 0.0392) and 11 (0.0431).
      linear[i] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return linear;
  }();
  return table;
}

constexpr float kHueWeight = 4.0F;    // on squares: twice the weight on the distance
constexpr float kGreyChroma = 0.03F;  // below it a colour shows no hue to speak of
constexpr float kMostHueAngle = 30.0F * 3.14159265F / 180.0F;

}  // namespace

float ChromaOf(Oklab colour) { return std::hypot(colour.a, colour.b); }

// Björn Ottosson's published matrices, from linear sRGB through the LMS cone space.
Oklab ToOklab(Rgb8 colour) {
  const auto& linear = LinearLight();
  const float r = linear[colour.red];
  const float g = linear[colour.green];
  const float b = linear[colour.blue];
  const float l = std::cbrt(0.4122214708F * r + 0.5363325363F * g + 0.0514459929F * b);
  const float m = std::cbrt(0.2119034982F * r + 0.6806995451F * g + 0.1073969566F * b);
  const float s = std::cbrt(0.0883024619F * r + 0.2817188376F * g + 0.6299787005F * b);
  return {0.2104542553F * l + 0.7936177850F * m - 0.0040720403F * s,
          1.9779984951F * l - 2.4285922050F * m + 0.4505937099F * s,
          0.0259040371F * l + 0.7827717662F * m - 0.8086757660F * s};
}

float HueDifference(Oklab x, Oklab y) {
  const float da = x.a - y.a;
  const float db = x.b - y.b;
  const float dc = ChromaOf(x) - ChromaOf(y);
  // The squared (a, b) distance is the chroma part plus the hue part, so this leaves the hue;
  // rounding can take it just below zero, where sqrt would give NaN.
  const float squared = da * da + db * db - dc * dc;
  return squared > 0 ? std::sqrt(squared) : 0.0F;
}

bool KeepsHue(Oklab colour, Oklab stand_in) {
  if (ChromaOf(stand_in) < kGreyChroma) return true;
  if (ChromaOf(colour) < kGreyChroma) return false;
  float angle = std::fabs(std::atan2(colour.b, colour.a) - std::atan2(stand_in.b, stand_in.a));
  // The angles may lie on either side of the 180 degree seam: 170 and -170 differ by 340 here,
  // which is really 20.
  if (angle > 3.14159265F) angle = 2 * 3.14159265F - angle;
  return angle <= kMostHueAngle;
}

float StandInDistance(Oklab x, Oklab y) { return StandInDistance(x, ChromaOf(x), y, ChromaOf(y)); }

float StandInDistance(Oklab x, float x_chroma, Oklab y, float y_chroma) {
  const float dl = x.lightness - y.lightness;
  const float da = x.a - y.a;
  const float db = x.b - y.b;
  const float dc = x_chroma - y_chroma;
  const float hue_squared = std::max(0.0F, da * da + db * db - dc * dc);
  // Left squared, which keeps the order of candidates but is not on the scale of HueDifference.
  return dl * dl + dc * dc + kHueWeight * hue_squared;
}

}  // namespace ansicomic
