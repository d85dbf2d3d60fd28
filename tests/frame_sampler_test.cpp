// FrameSampler: which pictures a GIF or a video shows, from when to when, for a few timelines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "record/frame_sampler.h"

namespace ansicomic::testing {
namespace {

// A frame told apart by the character in its first cell; '*' blinks.
Frame Lettered(char letter) {
  Frame frame;
  frame.cursor_shape.start = 0x20;  // hidden
  frame.cells[0].ch = static_cast<std::uint8_t>(letter);
  // Bit 7 of the attribute is the blink bit, so 87h is light grey on black, blinking. Other
  // letters keep the default attribute, so two frames with the same letter are equal, which the
  // case that presents 'A' twice relies on.
  if (letter == '*') frame.cells[0].attr = 0x87;
  return frame;
}

// Steps run in list order. A step whose letter is 0 ignores its at_ms, which is why {0, 0} can
// stand between later times.
struct Step {
  long long at_ms;
  char letter;  // 0: Hold() the frame presented last
};

// start and end count ticks, not milliseconds, and end is the tick at which the next picture
// starts.
struct ShownPicture {
  char letter;
  bool blink_on;
  long long start, end;
  friend bool operator==(const ShownPicture&, const ShownPicture&) = default;
  // GoogleTest finds this by argument-dependent lookup, so a failed comparison prints "A 0-2"
  // rather than raw bytes.
  friend void PrintTo(const ShownPicture& p, std::ostream* out) {
    *out << p.letter << (p.blink_on ? "" : " (blink off)") << " " << p.start << "-" << p.end;
  }
};

// Plays one timeline through a new sampler, so cases share no state. Times go in as milliseconds
// and come back as ticks.
std::vector<ShownPicture> Sample(long long ticks_per_second, long long min_ticks,
                                 const std::vector<Step>& steps, long long end_ms) {
  std::vector<ShownPicture> shown;
  // The callback writes to shown by reference, so shown is declared first and outlives the
  // sampler.
  FrameSampler sampler(ticks_per_second, min_ticks,
                       [&](const SampledPicture& picture, long long start, long long end) {
                         shown.push_back({static_cast<char>(picture.frame.cells[0].ch),
                                          picture.blink_phase_on, start, end});
                       });
  for (const Step& step : steps) {
    if (step.letter == 0)
      sampler.Hold();
    else
      sampler.Present(Lettered(step.letter), std::chrono::milliseconds(step.at_ms));
  }
  // The last picture gets its end from this call, so the result is complete only after it.
  sampler.End(std::chrono::milliseconds(end_ms));
  return shown;
}

TEST(FrameSampler, ShowsEachPictureLongEnoughWithoutGapsAndHoldsSnapshotsAtTheirTick) {
  struct Case {
    const char* what;
    long long ticks_per_second, min_ticks;
    std::vector<Step> steps;
    long long end_ms;
    std::vector<ShownPicture> expected;
  };
  // At 100 ticks a second a tick is 10 ms: in the first case B comes at tick 1, before A has had
  // its 2 ticks, and C replaces it at tick 2. At 70 a second, 5 ms is 0.35 and 10 ms is 0.7 of a
  // tick; both round up to tick 1, so only C is seen there.
  const Case cases[] = {
      {"changes faster than the shortest delay give way to the latest",
       100,
       2,
       {{0, 'A'}, {10, 'B'}, {20, 'C'}},
       1000,
       {{'A', true, 0, 2}, {'C', true, 2, 100}}},
      {"a snapshot too close to the picture before takes that picture's place",
       100,
       2,
       {{0, 'A'}, {500, 'B'}, {510, 'S'}, {0, 0}, {520, 'C'}},
       1000,
       {{'A', true, 0, 50}, {'S', true, 50, 52}, {'C', true, 52, 100}}},
      {"a snapshot is never replaced by what follows it in the same tick",
       100,
       2,
       {{0, 'A'}, {500, 'S'}, {0, 0}, {501, 'C'}},
       1000,
       {{'A', true, 0, 50}, {'S', true, 50, 52}, {'C', true, 52, 100}}},
      {"a presented frame equal to the picture shown changes nothing",
       100,
       2,
       {{0, 'A'}, {300, 'A'}, {600, 'B'}},
       1000,
       {{'A', true, 0, 60}, {'B', true, 60, 100}}},
      {"a change at the very end is still seen, as long as the shortest delay",
       100,
       2,
       {{0, 'A'}, {1000, 'B'}},
       1000,
       {{'A', true, 0, 100}, {'B', true, 100, 102}}},
      {"the refresh clock: a frame is seen from the first refresh at or after it",
       70,
       1,
       {{0, 'A'}, {5, 'B'}, {10, 'C'}},
       100,
       {{'A', true, 0, 1}, {'C', true, 1, 7}}},
      {"blinking text changes phase by itself between presents",
       100,
       2,
       {{0, '*'}},
       1000,
       {{'*', true, 0, 23},
        {'*', false, 23, 46},
        {'*', true, 46, 69},
        {'*', false, 69, 92},
        {'*', true, 92, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Sample(c.ticks_per_second, c.min_ticks, c.steps, c.end_ms), c.expected);
  }
}

}  // namespace
}  // namespace ansicomic::testing
