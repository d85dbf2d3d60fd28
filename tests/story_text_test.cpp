// The story text effects on the memory back end: typed narration and dialogue, the pause prompt
// and the boom, with keys scheduled on the virtual clock.
#include "show/story_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "console_fixture.h"
#include "frame_log.h"
#include "harness/autopilot.h"
#include "show/pages.h"
#include "show/present.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

// Runs the typing, pause and boom effects on a console with a virtual clock, then checks the
// cells, colours, cursor, elapsed time and logged frames. Tests that loop over cases call Start
// before each one, which sets the clock back to 0, so expected times count from there, and
// callbacks are attached again after it. Keys for a fixed moment are scheduled directly. Keys that
// must follow the prompt come from PressWhenPromptShows, which watches the presented frames and
// schedules each key from inside the callback.
PlatformTime AtMs(long long ms) { return std::chrono::milliseconds(ms); }

using StoryTextTest = LoggedConsoleTest;

// Presses the next of `keys` `delay_ms` after each time the pause prompt comes into view.
class PressWhenPromptShows {
 public:
  struct Key {
    std::uint8_t code;
    bool extended = false;
  };
  PressWhenPromptShows(long long delay_ms, std::vector<Key> keys)
      : delay_ms_(delay_ms), keys_(std::move(keys)) {}

  void operator()(const Frame& frame, MemoryPlatform& platform) {
    const bool showing = Autopilot::PauseShowing(frame);
    // Only the change from hidden to showing counts. The prompt is presented again at every blink,
    // and without this test each blink would use up a key.
    if (showing && !showing_) {
      const long long now_ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(platform.Now()).count();
      appeared_ms_.push_back(now_ms);
      // When the keys run out, further prompts are still recorded but nothing is pressed, so a
      // prompt without a key would go on waiting.
      if (next_ < keys_.size()) {
        const Key key = keys_[next_++];
        pressed_ms_.push_back(now_ms + delay_ms_);
        if (key.extended)
          platform.ScheduleExtendedKey(AtMs(now_ms + delay_ms_), key.code);
        else
          platform.ScheduleKey(AtMs(now_ms + delay_ms_), key.code);
      }
    }
    // Updated on every frame. A second pause is noticed only if some frame without the prompt was
    // presented after the first.
    showing_ = showing;
  }

  const std::vector<long long>& appeared_ms() const { return appeared_ms_; }
  const std::vector<long long>& pressed_ms() const { return pressed_ms_; }

 private:
  long long delay_ms_;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  bool showing_ = false;
  std::vector<long long> appeared_ms_;
  std::vector<long long> pressed_ms_;
};

// The foreground colours that `columns` of `row` show, as hex digits.
std::string Foregrounds(int row, int columns) {
  std::string digits;
  // The low four bits of an attribute are the foreground: 0x1F gives F, whatever its background.
  for (int column = 1; column <= columns; ++column)
    digits += "0123456789ABCDEF"[ConsoleDisplay().At(column, row).attr & 15];
  return digits;
}

using TypeOperation = void (*)(const ShortString&);

TEST_F(StoryTextTest, ColoursFollowThePositionInTheLine) {
  struct Case {
    const char* name;
    TypeOperation type;
    std::string line;
    std::string foregrounds;  // hex digit per column
  };
  // The colour goes by column, not by the colon: columns 1 to 8 are white, 9 is light blue and the
  // rest light grey. "   Alice: Hi!" has 13 characters, so it gives eight F, one 9 and four 7.
  // Blanks take their column's colour too, as the continuation line shows.
  const Case cases[] = {
      {"dialogue: speaker white, colon light blue, speech light grey", Say, "   Alice: Hi!",
       "FFFFFFFF97777"},
      {"dialogue of exactly 9 ends light blue", Say, "12345678:", "FFFFFFFF9"},
      {"dialogue of 8 or fewer is all white", Say, "Bob", "FFF"},
      {"continuation line", Say, "          more", "FFFFFFFF977777"},
      {"narration is all light grey", Narrate, "   Alice: Hi!", "7777777777777"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, 1);
    // A background other than black, so that an effect which set the whole attribute instead of
    // the foreground would be caught.
    TextBackground(1);
    // Starts away from the margin: the text is expected at column 1 all the same.
    GotoXY(30, 16);
    c.type(ShortString(c.line));
    const int length = static_cast<int>(c.line.size());
    EXPECT_EQ(RowText(16, 1, length), c.line);
    EXPECT_EQ(Foregrounds(16, length), c.foregrounds);
    for (int column = 1; column <= length; ++column)
      EXPECT_EQ(At(column, 16).attr >> 4, 1) << "the background is left alone, column " << column;
    // The last digit is read as hexadecimal, so F becomes 15. Text written after the line would
    // take on this colour.
    EXPECT_EQ(TextAttr & 15, std::stoi(c.foregrounds.substr(c.foregrounds.size() - 1), nullptr, 16))
        << "the colour of the last position stays";
  }
}

TEST_F(StoryTextTest, ContinuationLineShowsOnlyLightGreyTextFromColumn11) {
  Say(ShortString(std::string_view("          goes on here")));
  EXPECT_TRUE(RowBlank(1, 1, 10));
  // Blanks between the words are skipped, because their foreground cannot be seen.
  for (int column = 11; column <= 22; ++column)
    if (At(column, 1).ch != ' ') {
      EXPECT_EQ(At(column, 1).attr & 15, 7) << "column " << column;
    }
  EXPECT_EQ(RowText(1, 11, 22), "goes on here");
}

TEST_F(StoryTextTest, EachCharacterShowsBeforeIts30MsWait) {
  struct Case {
    TypeOperation type;
    const char* name;
    int length;
  };
  // The lengths take in a single character, dialogue that ends on the colon's column, a nearly
  // full row, and nothing at all, which must take no time and present no frame.
  const Case cases[] = {{Narrate, "Narrate", 1}, {Say, "Say", 9},         {Narrate, "Narrate", 76},
                        {Say, "Say", 76},        {Narrate, "Narrate", 0}, {Say, "Say", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.length));
    Start(1, 1);
    log_.Clear();
    log_.Attach(platform());
    std::string line;
    // Neighbouring letters differ, so a skipped or doubled character changes the row's text.
    for (int i = 0; i < c.length; ++i) line += static_cast<char>('a' + i % 26);
    GotoXY(1, 16);
    c.type(ShortString(line));
    EXPECT_EQ(NowMs(), 30LL * c.length);
    // Fatal, since the loop below indexes the log by character.
    ASSERT_EQ(log_.size(), static_cast<std::size_t>(c.length)) << "one present per character";
    for (int i = 0; i < c.length; ++i) {
      const Frame& frame = log_[static_cast<std::size_t>(i)].frame;
      // Character i is presented at 30 * i and waited for afterwards. In a line of 76 the last
      // shows at 2250 ms and the call returns at 2280.
      EXPECT_EQ(log_[static_cast<std::size_t>(i)].at_ms, 30LL * i);
      EXPECT_EQ(FrameRowText(frame, 16, 1, i + 1), line.substr(0, static_cast<std::size_t>(i + 1)))
          << "character " << i;
      // The column after the newest character must still be blank, and the test keeps that column
      // within the row.
      if (i + 2 <= kScreenColumns) {
        EXPECT_EQ(frame.At(i + 2, 16).ch, ' ') << "character " << i;
      }
    }
  }
}

TEST_F(StoryTextTest, LineEndsDependOnTheRow) {
  struct Case {
    const char* name;
    TypeOperation type;
    int row;
    std::string line;
    int cursor_column, cursor_row;
    bool scrolls;
  };
  // On rows 15, 16 and 23 the line ends as usual. On row 24 neither effect ends it, so "Hello"
  // leaves the cursor at column 6. On row 25 only Say does, which scrolls the screen and puts the
  // text on row 24.
  const Case cases[] = {
      {"Narrate on row 15", Narrate, 15, "Hello", 1, 16, false},
      {"Narrate on row 23", Narrate, 23, "Hello", 1, 24, false},
      {"Narrate on row 24: none", Narrate, 24, "Hello", 6, 24, false},
      {"Narrate on row 25: none", Narrate, 25, "Hello", 6, 25, false},
      {"Say on row 23", Say, 23, "Hello", 1, 24, false},
      {"Say on row 24: none", Say, 24, "Hello", 6, 24, false},
      {"Say on row 25 scrolls", Say, 25, "Hello", 1, 25, true},
      {"empty Narrate on row 16", Narrate, 16, "", 1, 17, false},
      {"empty Narrate on row 24", Narrate, 24, "", 1, 24, false},
      {"empty Say on row 24", Say, 24, "", 1, 24, false},
      {"empty Say on row 25 scrolls", Say, 25, "", 1, 25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, 1);
    GotoXY(1, 10);
    // A scroll can be told from a mere cursor move by this text, which must go from row 10 to row
    // 9.
    WriteText(std::string_view("marker"));
    GotoXY(7, static_cast<std::uint8_t>(c.row));  // typing starts at column 1 all the same
    c.type(ShortString(c.line));
    EXPECT_EQ(NowMs(), 30LL * static_cast<long long>(c.line.size()));
    EXPECT_EQ(WhereX(), c.cursor_column);
    EXPECT_EQ(WhereY(), c.cursor_row);
    const int marker_row = c.scrolls ? 9 : 10;
    const int text_row = c.scrolls ? c.row - 1 : c.row;
    EXPECT_EQ(RowText(marker_row, 1, 6), "marker");
    if (!c.line.empty()) {
      EXPECT_EQ(RowText(text_row, 1, static_cast<int>(c.line.size())), c.line);
    }
    if (c.scrolls) {
      EXPECT_TRUE(RowBlank(25));
    }
  }
}

TEST_F(StoryTextTest, SecondLineOnRow24TypesOverTheFirst) {
  GotoXY(1, 24);
  Narrate(ShortString(std::string_view("0123456789abcdef")));
  Say(ShortString(std::string_view("  Second")));
  // Eight characters are typed, the two leading blanks among them, so columns 1 to 8 are replaced
  // and "89abcdef" remains. Nothing clears the rest of the row.
  EXPECT_EQ(RowText(24, 1, 17), "  Second89abcdef ");
  EXPECT_EQ(WhereY(), 24);
}

// Keys typed before the prompt shows: each case does something that takes time and schedules
// keys inside it.
struct EarlyKeysCase {
  const char* when;
  std::function<void(MemoryPlatform&)> before_pause;
};

TEST_F(StoryTextTest, KeysTypedBeforeThePromptNeverEndIt) {
  const EarlyKeysCase cases[] = {
      {"during typing",
       [](MemoryPlatform& p) {
         p.ScheduleKey(AtMs(0), 'a');
         p.ScheduleKey(AtMs(130), 'b');
         // Ten characters take 300 ms, so this key arrives in the last millisecond before the
         // prompt.
         p.ScheduleKey(AtMs(299), 'c');
         Narrate(ShortString(std::string_view("ten chars!")));
       }},
      {"during a boom",
       [](MemoryPlatform& p) {
         p.ScheduleKey(AtMs(500), 'a');
         p.ScheduleKey(AtMs(1500), 'b');
         // The boom lasts 4020 ms, so this key falls at the end of its hold.
         p.ScheduleKey(AtMs(4000), 'c');
         Boom();
       }},
      {"during a picture change",
       [](MemoryPlatform& p) {
         p.ScheduleKey(AtMs(100), 'a');
         p.ScheduleKey(AtMs(1900), 'b');
         ShowStoryPicture(StoryPicture{});
       }},
      {"an extended key, both codes",
       [](MemoryPlatform& p) {
         // One extended key queues two codes, 0 and 72. If only one were discarded, the other
         // would end the prompt.
         p.ScheduleExtendedKey(AtMs(10), 72);
         Say(ShortString(std::string_view("   Bob: hi")));
       }},
  };
  for (const EarlyKeysCase& c : cases) {
    SCOPED_TRACE(c.when);
    Start(1, 1);
    PressWhenPromptShows presser(55, {{'z'}});
    // std::ref lets the callback fill this presser's own lists, which are read below. A copy would
    // keep its own.
    platform().OnPresent(std::ref(presser));
    c.before_pause(platform());
    const long long pause_start_ms = NowMs();
    PausePrompt();
    ASSERT_EQ(presser.appeared_ms().size(), 1u);
    // The prompt's field is blank for the first 10 ms, and the word shows after that.
    EXPECT_EQ(presser.appeared_ms()[0], pause_start_ms + 10);
    const long long pressed_ms = presser.pressed_ms()[0];
    EXPECT_GE(NowMs(), pressed_ms) << "the prompt ended before the key pressed after it showed";
    // The looks come at 0, 20, 40 ms and so on from the pause's start. The key is pressed at 10 +
    // 55 = 65 ms and found at 80.
    EXPECT_LT(NowMs(), pressed_ms + 20) << "the prompt looks for a key every 20 ms";
    EXPECT_EQ(ReadKey(), 'z');
    EXPECT_FALSE(KeyPressed()) << "the early keys were discarded";
  }
}

TEST_F(StoryTextTest, KeyThatEndsThePauseStaysQueued) {
  struct Case {
    const char* name;
    PressWhenPromptShows::Key key;
    std::vector<std::uint8_t> codes;
  };
  const Case cases[] = {
      {"a plain key", {'y'}, {'y'}},
      {"an extended key", {80, true}, {0, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, 1);
    PressWhenPromptShows presser(30, {c.key});
    platform().OnPresent(std::ref(presser));
    PausePrompt();
    const long long end_ms = NowMs();
    // An extended key is read as 0 followed by its code, so taking only one of them from the queue
    // would fail here.
    for (std::uint8_t code : c.codes) EXPECT_EQ(ReadKey(), code);
    // Had the pause used up the key, ReadKey would have had to wait and the clock would have moved
    // on.
    EXPECT_EQ(NowMs(), end_ms) << "ReadKey found the key waiting";
    EXPECT_FALSE(KeyPressed());
  }
}

TEST_F(StoryTextTest, NextPauseDiscardsTheKeyThatEndedThePreviousOne) {
  PressWhenPromptShows presser(30, {{'1'}, {'2'}});
  platform().OnPresent(std::ref(presser));
  PausePrompt();
  // The '1' is still queued when the second pause starts. It must be discarded there, or this call
  // would end without waiting for '2'.
  PausePrompt();
  ASSERT_EQ(presser.appeared_ms().size(), 2u);
  EXPECT_GE(NowMs(), presser.pressed_ms()[1]);
  EXPECT_EQ(ReadKey(), '2');
  EXPECT_FALSE(KeyPressed());
}

TEST_F(StoryTextTest, PromptBlinksLightMagentaAndMagentaEvery10Ms) {
  PressWhenPromptShows presser(75, {{' '}});
  // The log takes the callback's place and passes each frame on to the presser, so both see the
  // same frames.
  log_.Attach(platform(), std::ref(presser));
  FillScreen(Cell{'X', 0x07});  // the field is blanked before the word first shows
  GotoXY(5, 20);
  PausePrompt();
  EXPECT_EQ(NowMs(), 100) << "key at 85 ms, seen at the next look at 100 ms";
  // What the display showed from each moment on: the last frame presented at that time.
  std::map<long long, const Frame*> shown;
  // A later frame at the same time overwrites the earlier one, leaving what stayed on the display.
  // The pointers are into the log, which must not change while they are used.
  for (const PresentedFrame& entry : log_.entries()) shown[entry.at_ms] = &entry.frame;
  // One entry every 10 ms from 0 to 100, both included.
  ASSERT_EQ(shown.size(), 11u);
  for (const auto& [at_ms, frame] : shown) {
    SCOPED_TRACE("at " + std::to_string(at_ms) + " ms");
    ASSERT_EQ(at_ms % 10, 0);
    if (at_ms == 0) {
      EXPECT_EQ(FrameRowText(*frame, 1, 35, 44), std::string(10, ' '));
      continue;
    }
    EXPECT_EQ(FrameRowText(*frame, 1, 35, 44), "  pause   ");
    // Odd tens are light magenta, even ones magenta: 13 at 10 ms, 5 at 20 ms. The last frame, at
    // 100 ms, is magenta and still shows the word.
    const int expected = (at_ms / 10) % 2 == 1 ? 13 : 5;
    for (int column = 37; column <= 41; ++column)
      EXPECT_EQ(frame->At(column, 1).attr & 15, expected) << "column " << column;
  }
}

TEST_F(StoryTextTest, PauseClearsTheFieldAndTheStoryTextAreaOnly) {
  FillScreen(Cell{'X', 0x07});
  PressWhenPromptShows presser(5, {{'k'}});
  platform().OnPresent(std::ref(presser));
  PausePrompt();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const bool field = row == 1 && column >= 35 && column <= 44;
      // Column 80 of these rows keeps its X: the cleared area is 79 columns wide.
      const bool text_area = row >= 15 && row <= 24 && column <= 79;
      EXPECT_EQ(At(column, row).ch, field || text_area ? ' ' : 'X') << column << "," << row;
    }
  }
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 15);
  // The key comes at 15 ms and is found at 20, after the magenta half of the blink, whose colour
  // stays set.
  EXPECT_EQ(TextAttr & 15, 5);
}

TEST_F(StoryTextTest, BoomShowsOnlyTheWordInWhiteWithTheSavedPalette) {
  struct Case {
    const char* name;
    std::uint8_t background;
    std::uint8_t word_attr;
  };
  // The word takes white, 15, on the background that was set: 1 * 16 + 15 is 0x1F.
  const Case cases[] = {{"black background left", 0, 0x0F}, {"blue background left", 1, 0x1F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, 1);
    log_.Clear();
    log_.Attach(platform());
    DacPalette saved = VgaTextPalette();
    // Two entries differ from the standard palette, so that fading in to the standard one instead
    // of the saved one would be noticed.
    saved[63] = DacEntry{50, 40, 30};
    saved[200] = DacEntry{1, 2, 3};
    SavedPalette = saved;
    // The palette in force differs from the saved one, to tell apart the palette the old screen
    // fades from and the one the word fades to.
    for (DacEntry& entry : ConsoleDisplay().dac) entry = DacEntry{7, 7, 7};
    FillScreen(Cell{'X', 0x4E});
    TextColor(3);
    TextBackground(c.background);
    GotoXY(10, 20);

    Boom();
    // A fade-out and a fade-in of 101 steps of 10 ms each, then the hold of 2000 ms.
    EXPECT_EQ(NowMs(), 1010 + 1010 + 2000);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const bool word = row == 15 && column >= 38 && column <= 41;
        if (!word) {
          ASSERT_EQ(At(column, row).ch, ' ') << column << "," << row;
        }
      }
    }
    EXPECT_EQ(RowText(15, 38, 41), "BOOM");
    for (int column = 38; column <= 41; ++column) EXPECT_EQ(At(column, 15).attr, c.word_attr);
    EXPECT_EQ(platform().LastFrame().dac, saved);
    // The console's palette must match the display's last frame, or the next present would change
    // the colours.
    EXPECT_EQ(ConsoleDisplay().dac, saved);
    // The word fills columns 38 to 41, and no line end follows it.
    EXPECT_EQ(WhereX(), 42);
    EXPECT_EQ(WhereY(), 15);

    // The old screen fades out from the palette it had; the word fades in and is held.
    ASSERT_EQ(log_.size(), 203u);
    // The fade-out has frames 0 to 100, the fade-in 101 to 201, and one more starts the hold, 203
    // in all. The first still has the old palette undimmed.
    EXPECT_EQ(log_[0].frame.dac[0], (DacEntry{7, 7, 7}));
    // The old text is still there in the fade-out's last frame: the screen is replaced only once
    // the palette is black, so the change cannot be seen.
    EXPECT_EQ(log_[100].frame.At(1, 1).ch, 'X');
    EXPECT_TRUE(DacAllBlack(log_[100].frame.dac));
    EXPECT_EQ(FrameRowText(log_[101].frame, 15, 38, 41), "BOOM");
    EXPECT_TRUE(DacAllBlack(log_[101].frame.dac));
    EXPECT_EQ(log_[202].at_ms, 2020) << "the hold follows the fade-in";
    EXPECT_EQ(log_[202].frame.dac, saved);
  }
}

}  // namespace
}  // namespace ansicomic::testing
