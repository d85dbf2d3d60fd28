// Where a player should put each caption so that captions on the screen at once read top down
// in the screen's order. A player stacks captions that overlap in time at the foot of the
// picture, each new one above the last, so that the screen's nine lines of a scene read from
// the bottom up. Given a line number from the top instead, it puts each there and pushes one
// that would cover another below it, which keeps the order even where a long line wraps.
//
// The captions that overlap in time, one after another, form a group; the group's rows of the
// screen, in order, get the group's lines, each row as many as its longest caption wraps to
// (estimated), and the group is set as low as its estimated height lets it. A caption on its
// own is left where the player puts it, as is one whose row is not known.
#pragma once

#include <span>
#include <vector>

#include "platform/story_cues.h"

namespace ansicomic {

inline constexpr int kAutoCaptionLine = -1;  // where the player puts it
// What a player shows of captions at its usual size (a twentieth of the picture's height), with
// room to spare: lines from the top that fit, and characters that fit in a line.
inline constexpr int kCaptionLines = 16;
inline constexpr int kCaptionColumns = 44;

// For each of `cues` (in the order they start), its line from the top (0 is the top line), or
// kAutoCaptionLine. A cue that ends where it starts is never seen and takes no room; a cue of row
// 0 is of no known row, and is left out.
std::vector<int> CaptionLines(std::span<const StoryCue> cues);

}  // namespace ansicomic
