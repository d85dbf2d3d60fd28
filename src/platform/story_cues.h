// The story's captions: a cue for every event that shows words (each typed line, each title
// page's caption, the pause prompts and the booms), from the moment it appears to the moment it
// leaves the screen, in show milliseconds. One list for every caption output (a WebVTT file, a
// video's subtitle track, a page's captions), collected from the story's events as the show
// plays, so that none of them reads text off the screen or out of another output.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/story.h"

namespace ansicomic {

struct StoryCue {
  std::int64_t start_ms = 0;  // the event appears
  std::int64_t end_ms = 0;    // it leaves the screen
  StoryEventKind kind = StoryEventKind::kNarration;
  std::string speaker;  // UTF-8: who speaks (dialogue), the name (a tally row); else empty
  std::string text;     // UTF-8: the words, or "[pause]" / "[boom]"
  int row = 0;          // where on the screen it stands: StoryEvent::row
};

inline std::int64_t StoryMilliseconds(PlatformTime time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

// The words of an event's cue: its text, or "[pause]" / "[boom]"; empty for an event that shows
// no words (the final picture, the end, a title page without a caption), which has no cue.
inline std::string_view CueText(const StoryEvent& event) {
  switch (event.kind) {
    case StoryEventKind::kPause: return "[pause]";
    case StoryEventKind::kBoom: return "[boom]";
    case StoryEventKind::kFinalPicture:
    case StoryEventKind::kEnd: return {};
    default: return event.text;
  }
}

// The cue as one line of plain text: "Speaker: words" where someone speaks (dialogue, a tally
// row), else the words alone.
inline std::string CueLine(const StoryCue& cue) {
  if (cue.speaker.empty()) return cue.text;
  return cue.speaker + ": " + cue.text;
}

// Collects the cues as the show tells its story. Allocates as it goes, on its own side: the show
// itself allocates nothing.
class StoryCueList final : public StoryListener {
 public:
  void Shown(const StoryEvent& event) override {
    const std::string_view text = CueText(event);
    if (text.empty()) return;
    const std::int64_t start = StoryMilliseconds(event.appeared);
    open_.emplace_back(event.number, cues_.size());
    cues_.push_back(
        {start, start, event.kind, std::string(event.speaker), std::string(text), event.row});
  }

  void Left(const StoryEvent& event) override {
    for (std::size_t i = 0; i < open_.size(); ++i) {
      if (open_[i].first != event.number) continue;
      cues_[open_[i].second].end_ms = StoryMilliseconds(event.left);
      open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }

  // In the order they appeared. A cue whose event has not left the screen yet ends where it
  // starts.
  const std::vector<StoryCue>& Cues() const { return cues_; }

 private:
  std::vector<StoryCue> cues_;
  std::vector<std::pair<std::uint32_t, std::size_t>> open_;  // event number, index in cues_
};

}  // namespace ansicomic
