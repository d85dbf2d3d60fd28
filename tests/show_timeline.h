// The show's timeline worked out from its stated delays and line lengths, independently of the
// show's own code: every fade step, hold, typed character and pause blink, step by step.
#pragma once

#include <vector>

namespace ansicomic::testing {

struct Timeline {
  std::vector<long long> key_waits_ms;     // the moments the show starts waiting for a key
  std::vector<long long> scene_starts_ms;  // the moments each scene's picture starts to appear
  long long total_ms = 0;
};

// With `key_delay_ms` between the start of each key wait and the key press.
inline Timeline ExpectedTimeline(long long key_delay_ms = 0) {
  constexpr long long kFade10 = 101 * 10, kFade20 = 101 * 20, kFade1 = 101 * 1;
  constexpr long long kPage = kFade10 + kFade10;
  constexpr long long kBoomMs = kFade10 + kFade10 + 2000;
  constexpr long long kPerChar = 30;

  enum Kind { kPicture, kType, kBlank, kPause, kBoom };
  struct Step {
    Kind kind;
    int length = 0;
  };
  // Scenes 1 to 4: pictures, typed lines with their lengths, blank lines, pauses and booms.
  // clang-format off
  const std::vector<Step> scenes = {
      {kPicture}, {kType, 65}, {kType, 61}, {kType, 60}, {kType, 7}, {kBlank}, {kType, 32},
      {kType, 76}, {kType, 20}, {kType, 76}, {kPause}, {kType, 23}, {kPause},
      {kPicture}, {kType, 70}, {kType, 26}, {kBlank}, {kType, 31}, {kBlank}, {kType, 75},
      {kType, 74}, {kType, 16}, {kPause}, {kType, 33}, {kType, 65}, {kBoom}, {kBoom},
      {kPicture}, {kType, 44}, {kType, 75}, {kType, 17}, {kType, 71}, {kType, 37}, {kPause},
      {kBoom},
      {kPicture}, {kType, 56}, {kBlank}, {kType, 48}, {kBlank}, {kType, 74}, {kType, 30},
      {kBlank}, {kType, 48}, {kPause}, {kType, 41},
  };
  // clang-format on

  Timeline timeline;
  long long t = 0;
  // The prompt blinks in 20 ms rounds and looks for a key at the start of each; the word first
  // shows 10 ms into the first round.
  auto pause = [&] {
    timeline.key_waits_ms.push_back(t + 10);
    long long rounds = (10 + key_delay_ms + 19) / 20;
    if (rounds < 1) rounds = 1;
    t += 20 * rounds;
  };

  t += kFade10 + kFade1;                   // start-up
  t += 4 * (kPage + 2000) + kPage + 3500;  // logo and title cards
  for (const Step& step : scenes) {
    switch (step.kind) {
      case kPicture:
        timeline.scene_starts_ms.push_back(t);
        t += kPage;
        break;
      case kType: t += step.length * kPerChar; break;
      case kBlank: break;
      case kPause: pause(); break;
      case kBoom: t += kBoomMs; break;
    }
  }
  t += kPage;  // the final picture, then a wait for a key
  timeline.key_waits_ms.push_back(t);
  t += key_delay_ms;
  t += kFade20 + kFade1;
  t += 51 * kPerChar + 5 * 12 * kPerChar;  // the tally's heading and rows; the rule takes no time
  pause();
  t += kFade10 + kFade1;  // shutdown
  timeline.total_ms = t;
  return timeline;
}

}  // namespace ansicomic::testing
