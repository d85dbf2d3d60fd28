/*
 * Plays the story's text effects on the console. Narrate and Say type on whatever row the cursor
 * stands and normally move it down a line, so successive calls stack up; PausePrompt clears that
 * area and returns the cursor to its top, row 15.
 */
#include "show/story_text.h"

#include <string_view>

#include "console/console.h"
#include "show/pages.h"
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

// Positions count from 1, as Say's loop does.
std::uint8_t DialogueColour(std::size_t position) {
  if (position <= 8) return kWhite;
  if (position == 9) return kLightBlue;
  return kLightGrey;
}

}  // namespace

void Narrate(const ShortString& line) {
  GotoXY(1, WhereY());
  TextColor(kLightGrey);
  for (std::uint8_t ch : line) {
    WriteChar(ch);
    Delay(kTypingDelayMs);
  }
  // The row is read after typing, so it is where the text ended.
  if (WhereY() < 24) WriteLine();
}

void Say(const ShortString& line) {
  GotoXY(1, WhereY());
  for (std::size_t i = 1; i <= line.size(); ++i) {
    TextColor(DialogueColour(i));
    WriteChar(line[i - 1]);
    Delay(kTypingDelayMs);
  }
  if (WhereY() != 24) WriteLine();
}

void PausePrompt() {
  while (KeyPressed()) ReadKey();
  GotoXY(kPauseBlanksColumn, kPauseRow);
  WriteText(kBlanks10);
  // Keys are checked once per blink, so a press is noticed only after both colours have been
  // shown.
  while (!KeyPressed()) {
    Delay(10);
    GotoXY(kPauseColumn, kPauseRow);
    TextColor(kLightMagenta);
    WriteText(kPauseWord);
    Delay(10);
    GotoXY(kPauseColumn, kPauseRow);
    TextColor(kMagenta);
    WriteText(kPauseWord);
  }
  GotoXY(kPauseBlanksColumn, kPauseRow);
  WriteText(kBlanks10);
  for (std::uint8_t row = 15; row <= 24; ++row) {
    GotoXY(1, row);
    WriteText(kBlankRow79);
  }
  GotoXY(1, 15);
}

// The word is written between the fades, so it appears with the returning palette.
void Boom() {
  FadeOut(100, 10);
  ClrScr();
  GotoXY(38, 15);
  TextColor(kWhite);
  WriteText(std::string_view("BOOM"));
  FadeIn(100, 10, SavedPalette);
  Delay(2000);
}

}  // namespace ansicomic
