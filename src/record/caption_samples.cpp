/*
 * Flattens overlapping cues into consecutive samples, and escapes caption text for ASS.
 */
#include "record/caption_samples.h"

#include <algorithm>

namespace ansicomic {

std::vector<CaptionSample> CaptionSamples(std::span<const StoryCue> cues) {
  std::vector<CaptionSample> samples;
  for (const StoryCue& cue : cues) {
    if (cue.end_ms <= cue.start_ms) continue;
    // Comparing with the last sample alone is enough because cues come in start order.
    if (!samples.empty() && samples.back().start_ms == cue.start_ms) {
      samples.back().text += '\n' + CueLine(cue);
      samples.back().end_ms = std::max(samples.back().end_ms, cue.end_ms);
      continue;
    }
    // Cues at 0-5000 and 2000-6000 ms give samples 0-2000 and 2000-6000; a gap between cues stays
    // a gap.
    if (!samples.empty()) samples.back().end_ms = std::min(samples.back().end_ms, cue.start_ms);
    samples.push_back({cue.start_ms, cue.end_ms, CueLine(cue)});
  }
  return samples;
}

std::string AssText(std::string_view text) {
  static constexpr char kWordJoiner[] = "\u2060";
  std::string out;
  for (char ch : text) {
    if (ch == '\n') {
      out += "\\N";
      continue;
    }
    out += ch;
    if (ch == '\\' || ch == '{') out += kWordJoiner;
  }
  return out;
}

}  // namespace ansicomic
