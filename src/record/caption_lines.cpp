#include "record/caption_lines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>

namespace ansicomic {

namespace {

// How many lines a caption takes at kCaptionColumns characters a line, the speaker's name
// counted in for a player that shows it.
int EstimatedLines(const StoryCue& cue) {
  std::size_t characters = 0;
  for (char byte : CueLine(cue))
    if ((static_cast<std::uint8_t>(byte) & 0xC0) != 0x80) ++characters;  // not a continuation
  const int lines = static_cast<int>((characters + kCaptionColumns - 1) / kCaptionColumns);
  return std::max(lines, 1);
}

bool Seen(const StoryCue& cue) { return cue.end_ms > cue.start_ms; }
// Where the screen has it, if known.
bool Placed(const StoryCue& cue) { return Seen(cue) && cue.row > 0; }

// Sets the lines of the group of cues from `first` to `last` (not included).
void PlaceGroup(std::span<const StoryCue> cues, std::size_t first, std::size_t last,
                std::vector<int>& lines) {
  std::map<int, int> row_lines;  // each row of the screen: the lines its captions take
  std::size_t placed = 0;
  for (std::size_t i = first; i < last; ++i) {
    if (!Placed(cues[i])) continue;
    ++placed;
    int& taken = row_lines[cues[i].row];
    taken = std::max(taken, EstimatedLines(cues[i]));
  }
  if (placed < 2) return;
  int height = 0;
  for (const auto& [row, taken] : row_lines) height += taken;
  int line = std::max(kCaptionLines - height, 0);
  std::map<int, int> row_start;
  for (const auto& [row, taken] : row_lines) {
    row_start[row] = line;
    line += taken;
  }
  for (std::size_t i = first; i < last; ++i)
    if (Placed(cues[i])) lines[i] = row_start[cues[i].row];
}

}  // namespace

std::vector<int> CaptionLines(std::span<const StoryCue> cues) {
  std::vector<int> lines(cues.size(), kAutoCaptionLine);
  std::size_t first = 0;
  std::int64_t group_end = 0;
  for (std::size_t i = 0; i < cues.size(); ++i) {
    if (!Seen(cues[i])) continue;
    if (cues[i].start_ms >= group_end) {
      PlaceGroup(cues, first, i, lines);
      first = i;
    }
    group_end = std::max(group_end, cues[i].end_ms);
  }
  PlaceGroup(cues, first, cues.size(), lines);
  return lines;
}

}  // namespace ansicomic
