#include "show/script.h"

#include <array>
#include <string_view>

#include "ansi/ansi.h"
#include "console/console.h"
#include "show/pages.h"
#include "show/present.h"
#include "show/story_events.h"
#include "show/story_text.h"
#include "video/dac.h"
#include "video/fade.h"

namespace ansicomic {

namespace {

// One step of a story scene. Text steps take the next line of StoryLines.
enum class Step : std::uint8_t {
  kOpeningPicture,
  kNotesPicture,
  kNarrate,
  kSay,
  kBlankLine,  // a WriteLine alone leaves a blank row
  kPause,
  kBoom,
};

using enum Step;

// The four scenes, step by step. The row each text line lands on follows from the steps before
// it: a picture leaves the cursor at column 1 of row 15, a pause puts it back there.
// clang-format off
constexpr std::array kScenes = {
    // Scene 1: the heroes on their stroll spot the singers.
    kOpeningPicture, kNarrate, kNarrate, kNarrate, kNarrate, kBlankLine, kSay, kSay, kSay, kSay,
    kPause, kSay, kPause,
    // Scene 2: they grab the singers and hide.
    kNotesPicture, kNarrate, kNarrate, kBlankLine, kSay, kBlankLine, kNarrate, kNarrate, kNarrate,
    kPause, kSay, kSay, kBoom, kBoom,
    // Scene 3: an intruder.
    kNotesPicture, kSay, kSay, kSay, kSay, kSay, kPause, kBoom,
    // Scene 4: the door opens.
    kNotesPicture, kNarrate, kBlankLine, kSay, kBlankLine, kNarrate, kNarrate, kBlankLine, kSay,
    kPause, kNarrate,
};
// clang-format on

void DiscardWaitingKeys() {
  while (KeyPressed()) ReadKey();
}

void StartUp() {
  AnsiReset();
  FillPages();
  for (std::size_t i = 0; i < SavedPalette.size(); ++i) {
    DacEntry& entry = SavedPalette[i];
    GetDacEntry(static_cast<std::uint8_t>(i), entry.red, entry.green, entry.blue);
  }
  FadeOut(100, 10);
  ClrScr();
  StoryScreenCleared();
  HideCursor();
  FadeIn(100, 1, SavedPalette);
}

// Each title page stays two seconds; the last one, leading into the story, three and a half.
void TitleSequence() {
  for (const ScreenPage* page : kTitlePages) {
    ShowPage(*page, StoryEventKind::kTitle);
    Delay(page == kTitlePages.back() ? 3500 : 2000);
  }
}

std::size_t PlayScenes() {
  std::size_t next_line = 0;
  for (Step step : kScenes) {
    switch (step) {
      case kOpeningPicture: ShowStoryPicture(OpeningPicture); break;
      case kNotesPicture: ShowStoryPicture(NotesPicture); break;
      case kNarrate: Narrate(StoryLines[next_line++]); break;
      case kSay: Say(StoryLines[next_line++]); break;
      case kBlankLine:
        StoryLineFeed();
        WriteLine();
        break;
      case kPause: PausePrompt(); break;
      case kBoom: Boom(); break;
    }
  }
  return next_line;
}

void FinalPictureAndTally(std::size_t next_line) {
  DiscardWaitingKeys();
  ShowPage(FinalPage, StoryEventKind::kFinalPicture);
  ReadKey();
  FadeOut(100, 20);
  ClrScr();
  StoryScreenCleared();
  FadeIn(100, 1, SavedPalette);
  GotoXY(1, 9);
  Narrate(StoryLines[next_line++]);    // the heading
  WriteText(StoryLines[next_line++]);  // the rule
  StoryLineFeed();
  WriteLine();
  while (next_line < StoryLines.size()) SayTallyRow(StoryLines[next_line++]);
  PausePrompt();
}

void ShutDown() {
  FadeOut(100, 10);
  ClrScr();
  StoryScreenCleared();
  RestoreCursor();
  FadeIn(100, 1, SavedPalette);
}

}  // namespace

void RunShow() {
  StartUp();
  TitleSequence();
  const std::size_t next_line = PlayScenes();
  FinalPictureAndTally(next_line);
  ShutDown();
}

int PlayShow(Platform& platform, const Frame& display) {
  ConsoleInit(platform, display);
  return RunProgram(RunShow);
}

int PlayShowWithStory(Platform& platform, const Frame& display, StoryListener& story) {
  // The listener is let go however the show ends, an exception from the platform included.
  struct Telling {
    explicit Telling(StoryListener& listener) { StartStory(&listener); }
    ~Telling() { StartStory(nullptr); }
  } telling(story);
  ConsoleInit(platform, display);
  const int code = RunProgram(RunShow);
  EndStory();
  return code;
}

}  // namespace ansicomic
