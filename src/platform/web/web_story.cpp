#include "platform/web/web_story.h"

#include <emscripten.h>

namespace ansicomic {

namespace {

// The page's side, in site/page.js. The words are the event's own, in UTF-8 and not ended by a
// zero byte: UTF8ToString reads no further than their length.
// clang-format off
EM_JS(void, PageStoryShown, (const char* kind, int number, const char* speaker,
                             int speaker_bytes, const char* text, int text_bytes, int continued), {
  Module.ansicomic.storyShown(UTF8ToString(kind), number, UTF8ToString(speaker, speaker_bytes),
                              UTF8ToString(text, text_bytes), continued !== 0);
});
EM_JS(void, PageStoryLeft, (int number), { Module.ansicomic.storyLeft(number); });
// clang-format on

// The names that page.js knows the kinds by.
const char* KindName(StoryEventKind kind) {
  switch (kind) {
    case StoryEventKind::kNarration: return "narration";
    case StoryEventKind::kDialogue: return "dialogue";
    case StoryEventKind::kTitle: return "title";
    case StoryEventKind::kPause: return "pause";
    case StoryEventKind::kBoom: return "boom";
    case StoryEventKind::kFinalPicture: return "final-picture";
    case StoryEventKind::kTallyRow: return "tally-row";
    case StoryEventKind::kEnd: return "end";
  }
  return "end";
}

int Bytes(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

void WebStory::Shown(const StoryEvent& event) {
  PageStoryShown(KindName(event.kind), static_cast<int>(event.number), event.speaker.data(),
                 Bytes(event.speaker), event.text.data(), Bytes(event.text),
                 event.continued ? 1 : 0);
}

void WebStory::Left(const StoryEvent& event) { PageStoryLeft(static_cast<int>(event.number)); }

}  // namespace ansicomic
