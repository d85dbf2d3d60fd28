// The story the show tells while it plays, checked against the show's script and against the
// screens the memory back end was shown at the times the events give.
#include "show/story_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "console_fixture.h"
#include "frame_log.h"
#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "show/pages.h"
#include "show/script.h"
#include "show/story_text.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

using enum StoryEventKind;

// Checks the story events against two other sources: the script's order and lines, and the frames
// that reached the display. StoryLog copies each event as it arrives and fills in its leaving time
// later, while ScreenLog keeps each change of the screen with its time. After a full play, the
// main test looks up the screen at and just before each time an event gives. The effect tests run
// single lines and a pause instead, and need EndStory before they read leaving times, because it
// makes what is still on the screen leave and adds the end event. FrameHash compares a play with a
// listener to one without.
PlatformTime AtMs(long long ms) { return std::chrono::milliseconds(ms); }
long long Ms(PlatformTime time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

// The log's own copy of an event, with times in whole milliseconds. Shown fills it by position, so
// the order of the fields up to complete_ms must match its initialiser. left_ms stays -1 until
// Left is called for the event.
struct Told {
  StoryEventKind kind = kEnd;
  std::string speaker, text;
  bool continued = false;
  int row = 0;
  long long appeared_ms = 0, complete_ms = 0, left_ms = -1;
};

// Keeps every event; checks that they are numbered in the order shown and leave once each.
class StoryLog final : public StoryListener {
 public:
  void Shown(const StoryEvent& event) override {
    // The number must equal the count of events kept so far, which makes it the event's index in
    // `told`; Left finds the entry by it.
    EXPECT_EQ(event.number, told.size());
    told.push_back({event.kind, std::string(event.speaker), std::string(event.text),
                    event.continued, event.row, Ms(event.appeared), Ms(event.complete)});
  }
  void Left(const StoryEvent& event) override {
    // A fatal check, so that Left returns before it would index past the end of `told`.
    ASSERT_LT(event.number, told.size()) << "left before it was shown";
    Told& left = told[event.number];
    // -1 doubles as the mark for an event still on the screen, so any other value here means a
    // second leaving.
    EXPECT_EQ(left.left_ms, -1) << "left twice: " << left.text;
    EXPECT_EQ(left.text, std::string(event.text));
    left.left_ms = Ms(event.left);
  }

  std::vector<Told> told;
};

// What the display showed, frame after frame; a frame like the one before it is not kept again.
struct Screen {
  // kBetween is whatever is neither all black nor exactly the text palette, such as the middle of
  // a fade.
  enum class Palette { kBlack, kFull, kBetween };
  long long at_ms = 0;
  std::array<Cell, kScreenColumns * kScreenRows> cells;
  Palette palette = Palette::kBlack;

  bool operator==(const Screen& other) const {
    // at_ms is left out on purpose: with it, the same picture presented again later would count as
    // a new screen.
    return cells == other.cells && palette == other.palette;
  }
  const Cell& At(int column, int row) const {
    // Columns and rows count from 1, the cells from 0. With 80 columns, column 38 of row 15 is
    // cell 14 * 80 + 37 = 1157.
    return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
  }
  std::string Row(int row, int from = 1, int to = kScreenColumns) const {
    std::string text;
    // Both ends are included, so columns 37 to 41 give five characters.
    for (int column = from; column <= to; ++column) text += static_cast<char>(At(column, row).ch);
    return text;
  }
  bool Blank() const {
    // Only characters count: a screen of blanks on coloured backgrounds is still blank.
    return std::all_of(cells.begin(), cells.end(), [](const Cell& cell) { return cell.ch == ' '; });
  }
  // The row that holds `text` from column 1, or 0.
  int RowStartingWith(const std::string& text) const {
    for (int row = 1; row <= kScreenRows; ++row)
      if (Row(row, 1, static_cast<int>(text.size())) == text) return row;
    return 0;
  }
  // Whether `text` stands in one row, every cell of it bright white.
  bool ShowsBright(const std::string& text) const {
    // A match that is not bright does not end the search, as the same words may stand brighter in
    // a lower row. Within a row the first match decides.
    for (int row = 1; row <= kScreenRows; ++row) {
      const std::size_t at = Row(row).find(text);
      if (at == std::string::npos) continue;
      bool bright = true;
      // `at` counts from 0 and At from 1, hence the + 1. Attribute 0x0F is compared whole, so the
      // background must be black too.
      for (std::size_t i = 0; i < text.size(); ++i)
        bright = bright && At(static_cast<int>(at + i) + 1, row).attr == 0x0F;
      if (bright) return true;
    }
    return false;
  }
};

class ScreenLog {
 public:
  void See(const Frame& frame, long long at_ms) {
    Screen screen;
    screen.at_ms = at_ms;
    screen.cells = frame.cells;
    // Black is tested first, then an exact match with the full palette, and the rest falls to
    // kBetween. A single entry off by one is enough for kBetween.
    screen.palette = DacAllBlack(frame.dac)          ? Screen::Palette::kBlack
                     : frame.dac == VgaTextPalette() ? Screen::Palette::kFull
                                                     : Screen::Palette::kBetween;
    // The empty test comes first because back() needs an element. A repeated screen keeps the time
    // it was first seen, which is the time the lookups need.
    if (screens_.empty() || !(screens_.back() == screen)) screens_.push_back(screen);
  }
  // What the screen showed at `ms`, and what it showed up to just before.
  const Screen& At(long long ms) const { return Find(ms, true); }
  const Screen& Before(long long ms) const { return Find(ms, false); }

 private:
  // Walks the screens in time order and keeps the last that qualifies. With screens at 0, 10, 10
  // and 20 ms, At(10) gives the second one at 10 and Before(10) the one at 0. A time before the
  // first screen gives the first screen, and at least one must have been seen.
  const Screen& Find(long long ms, bool at_too) const {
    const Screen* found = &screens_.front();
    for (const Screen& screen : screens_)
      if (screen.at_ms < ms || (at_too && screen.at_ms == ms)) found = &screen;
    return *found;
  }
  // The lookups return references into this vector, so they hold only until See adds another
  // screen. The test takes them after the show has ended.
  std::vector<Screen> screens_;
};

// The show's script in the order it tells its story: T title page, N narration, D a first line
// of dialogue, c its continuation, P pause, B boom, F the final picture, R a tally row, E the end.
constexpr std::string_view kScript =
    "TTTTT"
    "NNNNDDcDPcP"                          // scene 1
    "NNDNNNPDDBB"                          // scene 2
    "DDcDcPB"                              // scene 3
    "NDNNDPN"                              // scene 4
    "FNRRRRRPE";                           // the final picture and the tally
// Counted from 0 in StoryLines: the scenes tell 9, 8, 5 and 6 lines, which are 0 to 27, the
// tally's heading is 28 and the rule follows it.
constexpr std::size_t kRuleLine = 29;      // the tally's rule, which is no story
constexpr long long kFadeInMs = 101 * 10;  // a page's or the boom's fade-in: 101 steps of 10 ms

char Letter(const Told& told) {
  switch (told.kind) {
    case kTitle: return 'T';
    case kNarration: return 'N';
    case kDialogue: return told.continued ? 'c' : 'D';
    case kPause: return 'P';
    case kBoom: return 'B';
    case kFinalPicture: return 'F';
    case kTallyRow: return 'R';
    case kEnd: return 'E';
  }
  // No letter of the script is a question mark, so a kind without a case makes the comparison with
  // kScript fail.
  return '?';
}

// The words of a typed line as the event gives them, put back in the line's layout.
std::string LaidOut(const Told& told) {
  // Speakers end at column 8 in dialogue, so speech starts at column 11: "Alice" gets three blanks
  // before it, and a continuation gets ten. Tally names are padded on the right instead. A name
  // may have at most 8 characters, since 8 - size() is unsigned and would wrap.
  switch (told.kind) {
    case kDialogue:
      if (told.continued) return std::string(10, ' ') + told.text;
      return std::string(8 - told.speaker.size(), ' ') + told.speaker + ": " + told.text;
    case kTallyRow:
      return told.speaker + std::string(8 - told.speaker.size(), ' ') + ":  " + told.text;
    default: return told.text;
  }
}

// Settles the order of the events first, then walks them once more with a pair of screens for each
// time. Something must be visible at its time and not just before it, which pins the time to the
// exact frame.
TEST(StoryEvents, TheWholeShowTellsItsScriptAtTheTimesTheScreenShowsIt) {
  MemoryPlatform platform;
  ScreenLog screens;
  Autopilot autopilot({AtMs(700)}, {});
  autopilot.Attach(platform,
                   [&](const Frame& frame, MemoryPlatform& p) { screens.See(frame, Ms(p.Now())); });
  StoryLog story;
  ASSERT_EQ(PlayShowWithStory(platform, BlankDisplay(), story), 0);
  const long long end_ms = Ms(platform.Now());

  std::string letters;
  for (const Told& told : story.told) letters += Letter(told);
  // Fatal, because the walk below takes the next script line for each line event, and one event
  // too many or too few would shift all later comparisons.
  ASSERT_EQ(letters, kScript);

  std::size_t next_line = 0;
  std::string speaker;
  for (const Told& told : story.told) {
    SCOPED_TRACE(std::string(1, Letter(told)) + " " + told.speaker + ": " + told.text);
    // Fatal too, as -1 would be looked up as a time and give the first screen.
    ASSERT_NE(told.left_ms, -1) << "never left the screen";
    EXPECT_LE(told.appeared_ms, told.complete_ms);
    EXPECT_LE(told.complete_ms, told.left_ms);
    const Screen& at_start = screens.At(told.appeared_ms);
    const Screen& before_start = screens.Before(told.appeared_ms);
    const Screen& at_complete = screens.At(told.complete_ms);
    const Screen& before_complete = screens.Before(told.complete_ms);
    const Screen& at_end = screens.At(told.left_ms);
    const Screen& before_end = screens.Before(told.left_ms);
    switch (told.kind) {
      case kNarration:
      case kDialogue:
      case kTallyRow: {
        if (next_line == kRuleLine) ++next_line;
        ASSERT_LT(next_line, StoryLines.size());
        const std::string line(StoryLines[next_line++].view());
        EXPECT_EQ(LaidOut(told), line);
        // A continuation must carry the speaker of the last first line. A pause between them
        // changes nothing, as in scene 1, where the script has "DPc".
        if (told.kind == kDialogue && !told.continued) speaker = told.speaker;
        if (told.continued) {
          EXPECT_EQ(told.speaker, speaker);
        }
        // The row is searched for on the screen and only then compared with the event's, so a
        // wrong row in the event cannot hide itself.
        const int row = at_complete.RowStartingWith(line);
        ASSERT_NE(row, 0) << "not on the screen in full when complete";
        EXPECT_EQ(told.row, row);
        // Completion is the moment the last character shows, not the end of the wait after it, so
        // the screen just before must lack at least that character.
        EXPECT_EQ(before_complete.RowStartingWith(line), 0) << "in full before it was complete";
        // Leading blanks change nothing that can be seen, so the event appears with the first
        // other character. For "   Alice: Hi!" that is column 4, 90 ms after typing starts.
        const std::size_t first = line.find_first_not_of(' ');
        const int column = static_cast<int>(first) + 1;
        EXPECT_EQ(at_start.At(column, row).ch, static_cast<std::uint8_t>(line[first]));
        EXPECT_NE(before_start.At(column, row).ch, static_cast<std::uint8_t>(line[first]))
            << "its first character showed before";
        // The line is sought in the row where it was completed. One changed character is enough
        // for it to have left, as when another line starts to overwrite it.
        EXPECT_EQ(before_end.Row(row, 1, static_cast<int>(line.size())), line);
        EXPECT_NE(at_end.Row(row, 1, static_cast<int>(line.size())), line) << "still there";
        break;
      }
      case kTitle:
        // An empty text would count as bright on every screen, and the checks below would say
        // nothing.
        ASSERT_FALSE(told.text.empty());
        EXPECT_TRUE(at_start.ShowsBright(told.text)) << "drawn when its fade-in starts";
        // The page is drawn while the palette is black, so the event's start is the start of the
        // fade-in and its completion comes 1010 ms later, at full palette.
        EXPECT_EQ(at_start.palette, Screen::Palette::kBlack);
        EXPECT_FALSE(before_start.ShowsBright(told.text));
        EXPECT_EQ(told.complete_ms - told.appeared_ms, kFadeInMs);
        EXPECT_EQ(at_complete.palette, Screen::Palette::kFull);
        EXPECT_TRUE(before_end.ShowsBright(told.text));
        EXPECT_FALSE(at_end.ShowsBright(told.text));
        break;
      case kPause:
        EXPECT_EQ(told.row, 1);
        // The prompt appears whole in one frame, so it has no time between appearing and being
        // complete.
        EXPECT_EQ(told.appeared_ms, told.complete_ms);
        EXPECT_EQ(at_start.Row(1, 37, 41), "pause");
        EXPECT_NE(before_start.Row(1, 37, 41), "pause");
        EXPECT_EQ(before_end.Row(1, 37, 41), "pause");
        EXPECT_NE(at_end.Row(1, 37, 41), "pause");
        break;
      case kBoom:
        EXPECT_EQ(told.text, "BOOM");
        EXPECT_EQ(told.row, 15);
        EXPECT_EQ(at_start.Row(15, 38, 41), "BOOM");
        EXPECT_EQ(at_start.palette, Screen::Palette::kBlack);
        // The screen faded out before it: the words of the story, or the boom before this one.
        EXPECT_EQ(before_start.palette, Screen::Palette::kBlack);
        EXPECT_EQ(told.complete_ms - told.appeared_ms, kFadeInMs);
        EXPECT_EQ(at_complete.palette, Screen::Palette::kFull);
        EXPECT_EQ(before_end.Row(15, 38, 41), "BOOM");
        // Gone, or faded out with the next boom's word about to fade in over it.
        EXPECT_TRUE(at_end.Row(15, 38, 41) != "BOOM" || at_end.palette == Screen::Palette::kBlack);
        break;
      case kFinalPicture:
        // The picture has no words to look for. It is recognised by a screen that is not blank,
        // and its leaving by one that is entirely blank.
        EXPECT_FALSE(at_start.Blank());
        EXPECT_EQ(at_start.palette, Screen::Palette::kBlack);
        EXPECT_EQ(told.complete_ms - told.appeared_ms, kFadeInMs);
        EXPECT_EQ(at_complete.palette, Screen::Palette::kFull);
        EXPECT_FALSE(before_end.Blank());
        EXPECT_TRUE(at_end.Blank());
        break;
      case kEnd:
        // The end has nothing on the screen to compare: both its times are the clock's reading
        // when the show returns.
        EXPECT_EQ(told.appeared_ms, end_ms);
        EXPECT_EQ(told.left_ms, end_ms);
        break;
    }
  }
  // Catches script lines left over after the last event, which the loop alone would not notice.
  EXPECT_EQ(next_line, StoryLines.size()) << "every line told";
}

// A running hash of every frame presented, with its time.
class FrameHash {
 public:
  void See(const Frame& frame, PlatformTime at) {
    // The time goes into the hash as well, so the same frames shown a moment later give another
    // value.
    Mix(static_cast<std::uint64_t>(at.count()));
    // Character and attribute take separate bytes, so that a change in one cannot cancel a change
    // in the other.
    for (const Cell& cell : frame.cells) Mix(cell.ch | (std::uint64_t{cell.attr} << 8));
    for (const DacEntry& entry : frame.dac)
      Mix(entry.red | (std::uint64_t{entry.green} << 8) | (std::uint64_t{entry.blue} << 16));
    // Rows stay below 100, so each cursor position gives a number of its own: column 42 on row 15
    // gives 4215.
    Mix(static_cast<std::uint64_t>(frame.cursor_column * 100 + frame.cursor_row));
    ++frames_;
  }
  std::uint64_t Value() const { return hash_ ^ frames_; }

 private:
  // Xor first, then multiply, as in FNV-1a, but on whole 64-bit values. The product wraps, and
  // each result feeds the next, so the order of the frames matters.
  void Mix(std::uint64_t value) { hash_ = (hash_ ^ value) * 0x100000001B3ULL; }
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
  std::uint64_t frames_ = 0;
};

TEST(StoryEvents, TellingTheStoryChangesNothingThatTheShowPresentsNorWhen) {
  std::uint64_t hashes[2] = {};
  // Round 0 plays without a listener and round 1 with one. Platform, autopilot and hash are new
  // each time, and the key delay is the same, so only the listener differs.
  for (int told = 0; told < 2; ++told) {
    MemoryPlatform platform;
    FrameHash hash;
    Autopilot autopilot({AtMs(300)}, {});
    autopilot.Attach(platform,
                     [&](const Frame& frame, MemoryPlatform& p) { hash.See(frame, p.Now()); });
    StoryLog story;
    const int code = told == 1 ? PlayShowWithStory(platform, BlankDisplay(), story)
                               : PlayShow(platform, BlankDisplay());
    ASSERT_EQ(code, 0);
    hashes[told] = hash.Value();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

// The story text effects on their own, told to a log.
class StoryTextEventsTest : public LoggedConsoleTest {
 protected:
  void SetUp() override {
    // The base class goes first, so that the console is set up before the story starts on it.
    LoggedConsoleTest::SetUp();
    StartStory(&story_);
  }
  // The pointer given in SetUp is to a member of the fixture, so it is replaced before the fixture
  // is destroyed.
  void TearDown() override { StartStory(nullptr); }

  long long NowMs() { return Ms(platform().Now()); }

  StoryLog story_;
};

TEST_F(StoryTextEventsTest, ALineTypedOverAnotherOnRow24ReplacesIt) {
  GotoXY(1, 24);
  Narrate(ShortString(std::string_view("The first line")));
  // Row 24 gets no line end, so the second line starts over the first, and its "S" replaces the
  // "T" at this very moment.
  const long long second_starts = NowMs();
  Narrate(ShortString(std::string_view("Second")));
  EndStory();
  ASSERT_EQ(story_.told.size(), 3u);
  EXPECT_EQ(story_.told[0].left_ms, second_starts);
  EXPECT_EQ(story_.told[1].appeared_ms, second_starts);
  EXPECT_EQ(story_.told[1].left_ms, NowMs()) << "on the screen up to the end";
  EXPECT_EQ(story_.told[2].kind, kEnd);
}

TEST_F(StoryTextEventsTest, AScrollTakesTheTopRowOffAndMovesTheRestUp) {
  GotoXY(1, 1);
  Narrate(ShortString(std::string_view("At the top")));
  GotoXY(1, 25);
  Say(ShortString(std::string_view("   Alice: On the last row")));  // its line end scrolls
  // The two lines take 10 and 25 characters of 30 ms, so this is 1050 ms. The scroll comes after
  // the last character's wait and pushes row 1 off the screen.
  const long long scrolled = NowMs();
  // Now on row 24, Alice's line goes with the pause's clearing of rows 15 to 24.
  platform().ScheduleKey(AtMs(scrolled + 100), ' ');
  PausePrompt();
  const long long cleared = NowMs();
  EndStory();
  ASSERT_EQ(story_.told.size(), 4u);
  EXPECT_EQ(story_.told[0].left_ms, scrolled);
  EXPECT_EQ(story_.told[1].speaker, "Alice");
  EXPECT_EQ(story_.told[1].text, "On the last row");
  EXPECT_EQ(story_.told[1].left_ms, cleared);
  EXPECT_EQ(story_.told[2].kind, kPause);
  EXPECT_EQ(story_.told[2].left_ms, cleared);
}

TEST_F(StoryTextEventsTest, LinesThatShowNothingTellNothing) {
  GotoXY(1, 16);
  Narrate(ShortString());
  // Ten blanks are the indent of a continuation with no words after it. Typing them takes time but
  // shows nothing, so no event is due.
  Say(ShortString(std::string_view("          ")));
  Narrate(ShortString(std::string_view("   ")));
  EndStory();
  ASSERT_EQ(story_.told.size(), 1u);
  EXPECT_EQ(story_.told[0].kind, kEnd);
}

TEST_F(StoryTextEventsTest, ALineCutOffByABreakIsNotToldAndWhatIsOnTheScreenLeavesAtTheEnd) {
  GotoXY(1, 16);
  // The break comes at 220 ms. "Told" takes 120 ms, and the second line's characters show at 120,
  // 150, 180 and 210, so it falls in the wait after the fourth.
  platform().ScheduleBreak(AtMs(30 * 4 + 10 + 30 * 3));
  const int code = RunProgram([] {
    Narrate(ShortString(std::string_view("Told")));
    Narrate(ShortString(std::string_view("Cut off in the middle")));
  });
  EXPECT_EQ(code, kBreakExitCode);
  EndStory();
  // Only the completed line and the end are told: the four characters of the second line are on
  // the screen, but a line is told when it is complete.
  ASSERT_EQ(story_.told.size(), 2u);
  EXPECT_EQ(story_.told[0].text, "Told");
  EXPECT_EQ(story_.told[0].left_ms, NowMs());
  EXPECT_EQ(story_.told[1].kind, kEnd);
}

TEST(PageCaption, IsTheBoldTextOfThePageTrimmedWithRunsJoinedByOneBlank) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string caption;
  };
  const std::string esc = "\x1b";
  // Input lines are code page 437 with escape sequences, while the captions are UTF-8, so byte
  // 0x82 becomes the two bytes of an accented e. A run ends at a reset, written with a 0 or with
  // no parameter, and cursor moves and tabs inside a run count as blanks.
  const Case cases[] = {
      {"blanks around the words", {esc + "[1m  a caption.. " + esc + "[0m"}, "a caption.."},
      {"plain text around it", {"|  " + esc + "[1mword" + esc + "[0m  |"}, "word"},
      {"a bold blank alone, then the words",
       {esc + "[1m " + esc + "[0m" + esc + "[29C" + esc + "[1mwords" + esc + "[0m"},
       "words"},
      {"two runs on two lines",
       {esc + "[1mone" + esc + "[0m", "x" + esc + "[1mtwo" + esc + "[m"},
       "one two"},
      {"a cursor move inside a run",
       {esc + "[1mleft" + esc + "[5Cright" + esc + "[0m"},
       "left right"},
      {"a tab inside a run", {esc + "[1mleft\t\tright" + esc + "[0m"}, "left right"},
      {"bold switched on among colours", {esc + "[1;34mblue" + esc + "[0m grey"}, "blue"},
      {"bold left on at the end of the page", {esc + "[1mto the end"}, "to the end"},
      {"no bold at all", {"just art", esc + "[33mbrown" + esc + "[0m"}, ""},
      {"code page 437 letters", {esc + "[1mcaf\x82" + esc + "[0m"}, "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ShortString> lines;
    for (const std::string& line : c.lines) lines.emplace_back(line);
    std::array<char, 64> out{};
    const std::size_t size = PageCaption(lines, out);
    EXPECT_EQ(std::string(out.data(), size), c.caption);
  }
  // A caption longer than its room keeps only whole characters.
  const ShortString accents(esc + "[1m\x82\x82\x82" + esc + "[0m");
  // Each accented letter takes two bytes, so two fill four of the five and the last byte stays
  // unused rather than hold half of the third.
  std::array<char, 5> small{};
  EXPECT_EQ(std::string(small.data(), PageCaption(std::span(&accents, 1), small)),
            "\xc3\xa9\xc3\xa9");
}

}  // namespace
}  // namespace ansicomic::testing
