/*
 * Types story lines one character at a time, and runs the pause prompt and the boom. Each routine
 * tells the story's events in step with the console: a character once it is written, a line end
 * just before it. Typing starts on whatever row the cursor was left.
 */
#include "show/story_text.h"

#include <string_view>

#include "console/console.h"
#include "show/pages.h"
#include "show/story_events.h"
#include "video/fade.h"

namespace ansicomic {

namespace {

constexpr std::uint16_t kTypingDelayMs = 30;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kLightBlue = 9;
constexpr std::uint8_t kLightMagenta = 13;
constexpr std::uint8_t kMagenta = 5;

constexpr std::string_view kBlanks10 = "          ";

std::uint8_t DialogueColour(std::size_t position) {
  if (position <= 8) return kWhite;
  if (position == 9) return kLightBlue;
  return kLightGrey;
}

void TypeDialogue(const ShortString& line, StoryEventKind told_as) {
  GotoXY(1, WhereY());
  StoryLineBegins(told_as, line);
  // Runs from 1 because DialogueColour counts from 1, while the line and the events index from 0.
  for (std::size_t i = 1; i <= line.size(); ++i) {
    TextColor(DialogueColour(i));
    WriteChar(line[i - 1]);
    StoryCharacterWritten(i - 1);
    Delay(kTypingDelayMs);
  }
  StoryLineEnds();
  // Tests for row 24 alone, so on row 25 the line end is written, unlike in Narrate.
  if (WhereY() != 24) {
    StoryLineFeed();
    WriteLine();
  }
}

}  // namespace

void Narrate(const ShortString& line) {
  GotoXY(1, WhereY());
  TextColor(kLightGrey);
  StoryLineBegins(StoryEventKind::kNarration, line);
  for (std::size_t i = 0; i < line.size(); ++i) {
    WriteChar(line[i]);
    StoryCharacterWritten(i);
    Delay(kTypingDelayMs);
  }
  StoryLineEnds();
  if (WhereY() < 24) {
    StoryLineFeed();
    WriteLine();
  }
}

void Say(const ShortString& line) { TypeDialogue(line, StoryEventKind::kDialogue); }

void SayTallyRow(const ShortString& line) { TypeDialogue(line, StoryEventKind::kTallyRow); }

void PausePrompt() {
  while (KeyPressed()) ReadKey();
  GotoXY(kPauseBlanksColumn, kPauseRow);
  WriteText(kBlanks10);
  // The key is tested once per pass, about every 20 ms, so a blink finishes both its colours
  // first.
  while (!KeyPressed()) {
    Delay(10);
    GotoXY(kPauseColumn, kPauseRow);
    TextColor(kLightMagenta);
    WriteText(kPauseWord);
    StoryPauseShows();
    Delay(10);
    GotoXY(kPauseColumn, kPauseRow);
    TextColor(kMagenta);
    WriteText(kPauseWord);
  }
  GotoXY(kPauseBlanksColumn, kPauseRow);
  WriteText(kBlanks10);
  StoryPauseGone();
  for (std::uint8_t row = 15; row <= 24; ++row) {
    GotoXY(1, row);
    WriteText(kBlankRow79);
  }
  StoryRowsCleared(15, 24);
  GotoXY(1, 15);
}

void Boom() {
  // Black before the clear, so the change of screen is unseen. Each fade takes 101 steps of 10 ms,
  // so with the hold the effect lasts about 4 s.
  FadeOut(100, 10);
  ClrScr();
  StoryScreenCleared();
  GotoXY(38, 15);
  TextColor(kWhite);
  WriteText(std::string_view("BOOM"));
  StoryWordDrawn(StoryEventKind::kBoom, "BOOM", 15);
  FadeIn(100, 10, SavedPalette);
  StoryFadedIn();
  Delay(2000);
}

}  // namespace ansicomic
