/*
 * Turns story events into lines of text: the show plays against an in-memory platform with an
 * autopilot attached, Shown adds to the lines as events arrive, and Text joins them once the run
 * has returned.
 */
#include "harness/transcript.h"

#include <string_view>

#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "show/script.h"
#include "video/dac.h"

namespace ansicomic {

namespace {

std::string Spoken(const StoryEvent& event) {
  std::string line(event.speaker);
  if (!line.empty()) line += ": ";
  line += event.text;
  return line;
}

}  // namespace

void Transcript::Shown(const StoryEvent& event) {
  switch (event.kind) {
    case StoryEventKind::kDialogue:
      // A continuation goes on the line of its speech, even with a pause between the two.
      if (event.continued && speech_ > 0) {
        std::string& speech = lines_[speech_ - 1];
        speech += ' ';
        speech += event.text;
        return;
      }
      // A continuation with no speech before it also comes here and starts a line of its own.
      lines_.push_back(Spoken(event));
      speech_ = lines_.size();
      return;
    case StoryEventKind::kTallyRow: lines_.push_back(Spoken(event)); return;
    case StoryEventKind::kNarration:
    case StoryEventKind::kTitle:
      // An empty caption or narration adds no blank line.
      if (!event.text.empty()) lines_.emplace_back(event.text);
      return;
    case StoryEventKind::kPause: lines_.emplace_back("[pause]"); return;
    case StoryEventKind::kBoom: lines_.emplace_back("[boom]"); return;
    case StoryEventKind::kFinalPicture: lines_.emplace_back("[final picture]"); return;
    case StoryEventKind::kEnd: lines_.emplace_back("[end]"); return;
  }
}

std::string Transcript::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

TranscriptRun TranscribeShow() {
  MemoryPlatform platform;
  Autopilot autopilot({}, {});
  autopilot.Attach(platform);
  Transcript transcript;
  TranscriptRun run;
  run.exit_code = PlayShowWithStory(platform, BlankDisplay(), transcript);
  run.text = transcript.Text();
  return run;
}

}  // namespace ansicomic
