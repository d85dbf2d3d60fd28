#include "show/present.h"

#include <span>

#include "ansi/ansi.h"
#include "console/console.h"
#include "show/story_events.h"
#include "video/fade.h"

namespace ansicomic {

namespace {

// A line of 80 bytes or more, escape sequences counted, gets no line end, and neither does the
// last line: the next line goes on wherever the cursor stands.
constexpr std::size_t kLineEndBelowBytes = 80;

void DrawLines(std::span<const ShortString> lines) {
  for (std::size_t n = 0; n < lines.size(); ++n) {
    AnsiFeed(lines[n]);
    if (n + 1 < lines.size() && lines[n].size() < kLineEndBelowBytes) WriteLine();
  }
}

}  // namespace

void ShowPage(const ScreenPage& page, std::optional<StoryEventKind> told_as) {
  FadeOut(100, 10);
  ClrScr();
  StoryScreenCleared();
  GotoXY(1, 1);
  DrawLines(page);
  if (told_as) StoryPageDrawn(*told_as, page);
  FadeIn(100, 10, SavedPalette);
  StoryFadedIn();
}

void ShowStoryPicture(const StoryPicture& picture) {
  // The blanks take whatever TextAttr the last output left.
  for (std::uint8_t row = 1; row <= 15; ++row) {
    GotoXY(1, row);
    WriteText(kBlankRow79);
  }
  StoryRowsCleared(1, 15);
  GotoXY(1, 1);
  FadeOut(100, 10);
  ClrScr();
  StoryScreenCleared();
  DrawLines(picture);
  FadeIn(100, 10, SavedPalette);
}

}  // namespace ansicomic
