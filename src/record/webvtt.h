// Captions as WebVTT (W3C's Web Video Text Tracks), the caption format of web pages and video
// players: a cue for each caption with its start and end as hh:mm:ss.ttt, dialogue as a voice
// span (<v Speaker>words), everything else as plain text, with &, < and > written as character
// references so that no words of the story can break the file. Captions shown together get a
// line each from the top (record/caption_lines.h), so that players stack them in the screen's
// order.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/story_cues.h"

namespace ansicomic {

// The WebVTT file of `cues`, which are in the order they start. A cue that ends where it starts
// was never seen and is left out.
std::string WebVtt(std::span<const StoryCue> cues);

// "hh:mm:ss.ttt" for `ms` milliseconds (0 or more); hours run on past 99.
std::string WebVttTime(std::int64_t ms);

}  // namespace ansicomic
