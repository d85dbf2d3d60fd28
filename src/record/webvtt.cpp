/*
 * Builds the caption text in one string, cue by cue: a blank line, the timing with its optional
 * line setting, then the escaped words.
 */
#include "record/webvtt.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <vector>

#include "record/caption_lines.h"

namespace ansicomic {

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
  // One pass over the source, so the & of a reference just written is not escaped again.
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += ch;
    }
  }
}

}  // namespace

std::string WebVttTime(std::int64_t ms) {
  if (ms < 0) ms = 0;
  char text[48];
  // 3725042 ms gives 01:02:05.042; the hours take no remainder, so they can outgrow two digits.
  std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64,
                ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return text;
}

std::string WebVtt(std::span<const StoryCue> cues) {
  std::string out = "WEBVTT\n";
  // Indexed like `cues`, so cues skipped below must still advance `i`.
  const std::vector<int> lines = CaptionLines(cues);
  for (std::size_t i = 0; i < cues.size(); ++i) {
    const StoryCue& cue = cues[i];
    if (cue.end_ms <= cue.start_ms) continue;
    out += '\n';
    out += WebVttTime(cue.start_ms);
    out += " --> ";
    out += WebVttTime(cue.end_ms);
    if (lines[i] != kAutoCaptionLine) out += " line:" + std::to_string(lines[i]);
    out += '\n';
    // Dialogue without a speaker takes the plain branch.
    if (cue.kind == StoryEventKind::kDialogue && !cue.speaker.empty()) {
      out += "<v ";
      AppendEscaped(out, cue.speaker);
      out += '>';
      AppendEscaped(out, cue.text);
    } else {
      AppendEscaped(out, CueLine(cue));
    }
    out += '\n';
  }
  return out;
}

}  // namespace ansicomic
