// The story's captions as a video's subtitle track holds them: one caption at a time. A track of
// an MP4 is a run of samples one after another, so captions that overlap on the screen cannot
// overlap there: each caption shows from its start until it leaves the screen or the next one
// starts, whichever comes first. A viewer reads the line being typed, and at a pause the prompt.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/story_cues.h"

namespace ansicomic {

struct CaptionSample {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::string text;  // UTF-8: "Speaker: words" where someone speaks, else the words; lines
                     // apart by '\n'
  bool operator==(const CaptionSample&) const = default;
};

// The samples of `cues` (in the order they start). Cues that start together share a sample, a
// line each; a cue never seen (it ends where it starts) has none.
std::vector<CaptionSample> CaptionSamples(std::span<const StoryCue> cues);

// `text` as the text of an ASS dialogue event, which FFmpeg's subtitle encoders take: line ends
// as "\N", and a word joiner after each '\' and '{', so that no words of the story read as
// override codes or line breaks.
std::string AssText(std::string_view text);

}  // namespace ansicomic
