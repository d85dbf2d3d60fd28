// The video's pictures before the encoder: colours converted to the codes that decode nearest
// to them, each dot a 2x2 square, and the frames that make the video seek well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "record/seekable_timing.h"
#include "record/yuv_converter.h"
#include "vga/colour.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

// What a BT.709 limited-range decoder shows, with the published matrix.
Rgb8 Decode(YuvCode code) {
  const double luma = 1.164383 * (code.y - 16);
  const auto channel = [](double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  };
  return {channel(luma + 1.792741 * (code.cr - 128)),
          channel(luma - 0.213249 * (code.cb - 128) - 0.532909 * (code.cr - 128)),
          channel(luma + 2.112402 * (code.cb - 128))};
}

int LargestError(Rgb8 a, Rgb8 b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

TEST(VideoColours, TheSixteenVgaColoursDecodeExactlyAndEveryDacColourWithinOne) {
  const DacPalette vga = VgaTextPalette();
  for (int colour = 0; colour < 16; ++colour) {
    const Rgb8 rgb = ToRgb8(vga[DacIndexForColour(static_cast<std::uint8_t>(colour))]);
    const YuvCode code = NearestYuvCode(PackRgb(rgb));
    EXPECT_TRUE(Decode(code) == rgb) << "colour " << colour;
  }
  int worst = 0;
  int outside = 0;  // codes at 0 or 255, which some players take for sync
  for (int red = 0; red < 64; ++red)
    for (int green = 0; green < 64; ++green)
      for (int blue = 0; blue < 64; ++blue) {
        const Rgb8 rgb =
            ToRgb8(DacEntry{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                            static_cast<std::uint8_t>(blue)});
        const YuvCode code = NearestYuvCode(PackRgb(rgb));
        worst = std::max(worst, LargestError(Decode(code), rgb));
        for (int value : {code.y, code.cb, code.cr}) outside += value == 0 || value == 255;
      }
  EXPECT_LE(worst, 1);
  EXPECT_EQ(outside, 0);
}

struct Planes {
  std::vector<std::uint8_t> y = std::vector<std::uint8_t>(std::size_t{kVideoWidth} * kVideoHeight);
  std::vector<std::uint8_t> cb = std::vector<std::uint8_t>(kPicturePixels);
  std::vector<std::uint8_t> cr = std::vector<std::uint8_t>(kPicturePixels);
  YuvPlanes View() { return {y.data(), cb.data(), cr.data(), kVideoWidth, kPictureWidth}; }
};

// How many pixels of `planes` are not the 2x2 square of their dot's code in `raster`.
std::size_t WrongPixels(const std::vector<std::uint32_t>& raster, const Planes& planes) {
  std::size_t wrong = 0;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const auto dot = static_cast<std::size_t>(y * kPictureWidth + x);
      const YuvCode code = NearestYuvCode(raster[dot]);
      wrong += planes.cb[dot] != code.cb;
      wrong += planes.cr[dot] != code.cr;
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx)
          wrong +=
              planes.y[static_cast<std::size_t>((2 * y + sy) * kVideoWidth + 2 * x + sx)] != code.y;
    }
  return wrong;
}

// A picture, then the same with one row of text changed: the second conversion, which redoes
// only that row, gives every pixel of the new picture, into frames that held something else.
TEST(VideoPictures, EachDotIsA2x2SquareOfItsCodeAlsoWhereOnlyARowChanged) {
  std::mt19937 random(3);
  std::vector<std::uint32_t> colours(16);
  for (std::uint32_t& colour : colours) colour = random() & 0xFFFFFF;
  std::vector<std::uint32_t> raster(kPicturePixels);
  for (std::uint32_t& dot : raster) dot = colours[random() % colours.size()];
  YuvConverter converter;
  Planes first;
  converter.Convert(raster, first.View());
  EXPECT_EQ(WrongPixels(raster, first), 0u);

  for (int y = 5 * 16; y < 6 * 16; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      raster[static_cast<std::size_t>(y * kPictureWidth + x)] = colours[random() % 3];
  Planes second;
  std::fill(second.y.begin(), second.y.end(), 77);
  std::fill(second.cb.begin(), second.cb.end(), 77);
  converter.Convert(raster, second.View());
  EXPECT_EQ(WrongPixels(raster, second), 0u);
}

// --- the frames of a video that seeks well ---

struct Picture {
  long long start, end;
};

std::vector<SeekableTiming::Slot> Slots(const std::vector<Picture>& pictures) {
  SeekableTiming timing(35, 140);
  std::vector<SeekableTiming::Slot> slots;
  for (const Picture& picture : pictures)
    timing.Split(picture.start, picture.end,
                 [&](const SeekableTiming::Slot& slot) { slots.push_back(slot); });
  return slots;
}

TEST(SeekableTiming, RepeatsLongHoldsAndPutsAKeyframeBeforeTheGapWouldPassTheSpacing) {
  const std::vector<SeekableTiming::Slot> slots = Slots({{0, 10}, {10, 300}});
  struct Expected {
    long long tick, ticks;
    bool keyframe;
  };
  // A keyframe comes at the last frame that starts within 140 ticks of the one before.
  const Expected expected[] = {
      {0, 10, true},    {10, 35, false},  {45, 35, false},  {80, 35, false}, {115, 35, true},
      {150, 35, false}, {185, 35, false}, {220, 35, false}, {255, 35, true}, {290, 10, false}};
  ASSERT_EQ(slots.size(), std::size(expected));
  for (std::size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slots[i].tick, expected[i].tick);
    EXPECT_EQ(slots[i].ticks, expected[i].ticks);
    EXPECT_EQ(slots[i].keyframe, expected[i].keyframe);
  }
}

TEST(SeekableTiming, AnyTimelineGetsFramesOfHalfASecondAtMostAndKeyframesTwoSecondsApart) {
  std::mt19937 random(5);
  std::vector<Picture> pictures;
  long long at = 0;
  for (int i = 0; i < 2000; ++i) {
    // Mostly short pictures (typing, fades), now and then a long hold.
    const long long length = random() % 10 == 0 ? 1 + static_cast<long long>(random() % 500)
                                                : 1 + static_cast<long long>(random() % 4);
    pictures.push_back({at, at + length});
    at += length;
  }
  const std::vector<SeekableTiming::Slot> slots = Slots(pictures);
  ASSERT_FALSE(slots.empty());
  EXPECT_TRUE(slots.front().keyframe);
  long long next = 0;
  long long last_keyframe = 0;
  long long closest_keyframes = at;
  for (const SeekableTiming::Slot& slot : slots) {
    EXPECT_EQ(slot.tick, next);
    EXPECT_GE(slot.ticks, 1);
    EXPECT_LE(slot.ticks, 35);
    next = slot.tick + slot.ticks;
    if (slot.keyframe && slot.tick > 0) {
      EXPECT_LE(slot.tick - last_keyframe, 140);
      closest_keyframes = std::min(closest_keyframes, slot.tick - last_keyframe);
      last_keyframe = slot.tick;
    }
  }
  EXPECT_EQ(next, at);
  EXPECT_LE(at - last_keyframe, 140);
  EXPECT_GT(closest_keyframes, 140 - 35);  // no more keyframes than the spacing needs
}

}  // namespace
}  // namespace ansicomic::testing
