// Page presentation on the memory back end: where the lines land, what the display shows during
// the fades, and what carries over from one page to the next.
#include "show/present.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console_fixture.h"
#include "frame_log.h"
#include "show/pages.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

// Fills the first N slots from the given lines. Slots past the given ones keep their initial
// value, and lines past N are dropped silently, so a 26th line in a case for a page of 25 would
// never reach the screen.
template <std::size_t N>
std::array<ShortString, N> Lines(const std::vector<std::string>& lines) {
  std::array<ShortString, N> page{};
  for (std::size_t i = 0; i < lines.size() && i < N; ++i) page[i] = ShortString(lines[i]);
  return page;
}

using PresentTest = LoggedConsoleTest;

// One character expected on the screen, at a column and row counted from 1.
struct Mark {
  int column, row;
  char ch;
};

struct LineEndCase {
  const char* name;
  bool story_picture;              // ShowStoryPicture (15 lines) rather than ShowPage (25)
  std::vector<std::string> lines;  // from line 1; the rest are empty
  std::vector<Mark> marks;
  int cursor_column, cursor_row;
};

// The length in bytes, sequences included, decides whether a line gets a line end: the lines of 80
// and 82 bytes get none, the shorter ones do, and the last line of a page or picture never does.
TEST_F(PresentTest, LineEndsFollowTheLengthInBytes) {
  const std::string a80(80, 'A'), a79(79, 'A');
  // 7 bytes of sequence, 35 letters, 5 bytes of sequence and 35 letters make 82 bytes, but the
  // cursor moves only 70 columns.
  const std::string visible70 =
      "\x1b[1;31m" + std::string(35, 'a') + "\x1b[32m" + std::string(35, 'b');
  ASSERT_EQ(visible70.size(), 82u);
  // The cursor rows follow from counting. After the 80-byte line the wrap stands in for the
  // missing line end, so the page still ends on row 25. After the 82-byte line there is neither,
  // so 23 line ends lead to row 24. The 6-byte line ending in column 80 has both, so a picture's
  // 14 line ends and one wrap lead to row 16.
  const LineEndCase cases[] = {
      {"25 empty lines: 24 line ends", false, {}, {}, 1, 25},
      {"the last line gets no line end",
       false,
       {"", "", "", "", "", "", "", "", "", "", "", "", "",
        "", "", "", "", "", "", "", "", "", "", "", "X"},
       {{1, 25, 'X'}, {1, 24, ' '}},
       2,
       25},
      {"80 bytes: no line end, the console wraps",
       false,
       {a80, "B"},
       {{80, 1, 'A'}, {1, 2, 'B'}, {1, 3, ' '}},
       1,
       25},
      {"79 bytes: a line end", false, {a79, "B"}, {{79, 1, 'A'}, {80, 1, ' '}, {1, 2, 'B'}}, 1, 25},
      {"82 bytes of which 70 visible: the next line goes on in column 71",
       false,
       {visible70, "Z"},
       {{70, 1, 'b'}, {71, 1, 'Z'}, {1, 2, ' '}},
       1,
       24},
      {"an empty line leaves its row blank",
       false,
       {"1", "", "3"},
       {{1, 1, '1'}, {1, 2, ' '}, {1, 3, '3'}},
       1,
       25},
      {"a short line ending in column 80 wraps and gets a line end",
       true,
       {"\x1b[79CX", "Y"},
       {{80, 1, 'X'}, {1, 2, ' '}, {1, 3, 'Y'}},
       1,
       16},
      {"picture: line 15 gets no line end",
       true,
       {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "X"},
       {{1, 15, 'X'}},
       2,
       15},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, 1);
    if (c.story_picture)
      ShowStoryPicture(Lines<15>(c.lines));
    else
      ShowPage(Lines<25>(c.lines));
    for (const Mark& mark : c.marks)
      EXPECT_EQ(At(mark.column, mark.row).ch, static_cast<std::uint8_t>(mark.ch))
          << "at " << mark.column << "," << mark.row;
    EXPECT_EQ(WhereX(), c.cursor_column);
    EXPECT_EQ(WhereY(), c.cursor_row);
  }
}

// Each fade takes 101 frames of 10 ms, so the two take 202 frames and 2020 ms. Frame 100 ends the
// fade-out at 1000 ms, and frame 101 starts the fade-in at 1010 ms.
TEST_F(PresentTest, EmptyPageClearsTheScreenBehindTwoFullFades) {
  // Both the letter and the attribute differ from the blank expected later, so a cell that was not
  // cleared shows up. The colours fed next, background 44 and foreground 33, make attribute 0x16:
  // blue (1) in the high half, brown (6) in the low half.
  FillScreen(Cell{'X', 0x1E});
  Feed("\x1b[44;33mq");  // clearing takes the colours that the last output left
  ShowPage(ScreenPage{});
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      ASSERT_EQ(At(column, row), (Cell{' ', 0x16})) << column << "," << row;
  }
  EXPECT_EQ(NowMs(), 2020);
  ASSERT_EQ(log_.size(), 202u);
  EXPECT_EQ(log_[100].at_ms, 1000);
  EXPECT_EQ(log_[101].at_ms, 1010);
  EXPECT_EQ(log_[201].frame.dac, SavedPalette);
}

// The old screen, then the new one, with every palette entry black from the last step of the
// fade-out to the first step of the fade-in, whatever palette the display started with.
TEST_F(PresentTest, NewScreenIsDrawnWhileThePaletteIsBlack) {
  struct Case {
    const char* name;
    std::function<void()> show;
  };
  const Case cases[] = {
      {"ShowPage", [] { ShowPage(Lines<25>({"new page"})); }},
      {"ShowStoryPicture", [] { ShowStoryPicture(Lines<15>({"new picture"})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, 1);
    // The log is emptied and attached after Start, so that the frame numbers below count from the
    // first frame of this case.
    log_.Clear();
    log_.Attach(platform());
    // A colour unlike the normal palette in every entry shows whether the fade-out starts from
    // what the display holds or from a fixed palette.
    for (DacEntry& entry : ConsoleDisplay().dac) entry = DacEntry{10, 20, 30};
    FillScreen(Cell{'X', 0x07});
    c.show();
    ASSERT_EQ(log_.size(), 202u);
    for (std::size_t i = 0; i < log_.size(); ++i) {
      // The bottom right cell lies outside the 79 by 15 area that a story picture clears before
      // its fade-out, so its X stays until the whole screen is replaced, for both kinds of show.
      const bool old_screen = log_[i].frame.At(80, 25).ch == 'X';
      ASSERT_EQ(old_screen, i <= 100) << "frame " << i;
      ASSERT_EQ(FrameRowText(log_[i].frame, 1, 1, 3) == "new", i > 100) << "frame " << i;
    }
    EXPECT_EQ(log_[0].frame.dac[0], (DacEntry{10, 20, 30})) << "fades out what it found";
    EXPECT_TRUE(DacAllBlack(log_[100].frame.dac));
    EXPECT_TRUE(DacAllBlack(log_[101].frame.dac));
    EXPECT_EQ(log_[201].frame.dac, SavedPalette);
    EXPECT_EQ(NowMs(), 2020);
  }
}

TEST_F(PresentTest, InterpreterStateCarriesOverLinesAndPages) {
  struct Case {
    const char* name;
    std::vector<std::string> first_page;  // lines from 1; the last one is line 25
    std::vector<std::string> second_page;
    bool second_is_picture;  // shown with ShowStoryPicture rather than ShowPage
    Mark mark;
    std::uint8_t foreground;
  };
  const std::vector<std::string> no_second_page;
  auto last_line = [](std::string line) {
    std::vector<std::string> lines(25);
    lines[24] = std::move(line);
    return lines;
  };
  // Foregrounds are the low four bits of the attribute: 33 gives brown (6), bold with 32 gives 8 +
  // 2 = 10, 35 gives 5 and 32 gives 2. In the first case the line end inside the sequence still
  // moves the cursor, so B lands on row 2.
  const Case cases[] = {
      {"a sequence split over a line end",
       {"A\x1b[3", "3mB"},
       no_second_page,
       false,
       {1, 2, 'B'},
       6},
      {"a colour set on the last line of the page before",
       last_line("\x1b[1;32m"),
       {"G"},
       false,
       {1, 1, 'G'},
       10},
      {"a sequence left pending by the page before",
       last_line("\x1b[3"),
       {"5mM"},
       false,
       {1, 1, 'M'},
       5},
      {"a sequence left pending before a story picture",
       last_line("\x1b[3"),
       {"2mP"},
       true,
       {1, 1, 'P'},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, 1);
    ShowPage(Lines<25>(c.first_page));
    if (c.second_is_picture)
      ShowStoryPicture(Lines<15>(c.second_page));
    else if (!c.second_page.empty())
      ShowPage(Lines<25>(c.second_page));
    EXPECT_EQ(At(c.mark.column, c.mark.row).ch, static_cast<std::uint8_t>(c.mark.ch));
    EXPECT_EQ(At(c.mark.column, c.mark.row).attr & 15, c.foreground);
    // Had the pending start of the sequence been forgotten, the rest of it, such as "5m", would be
    // printed ahead of the letter.
    EXPECT_EQ(At(c.mark.column + 1, c.mark.row).ch, ' ') << "no sequence bytes shown as text";
  }
}

// A story picture first blanks columns 1 to 79 of rows 1 to 15 in the current colours, and only
// then fades out. Column 80 and rows 16 to 25 go while the palette is black.
TEST_F(PresentTest, StoryPictureKeepsColumn80AndTheTextBelowUntilTheFadeOutEnds) {
  FillScreen(Cell{'X', 0x07});
  Feed("\x1b[44;33mq");  // the last output leaves brown on blue in TextAttr
  const std::uint8_t attr_left = TextAttr;
  ASSERT_EQ(attr_left, 0x16);
  std::vector<std::string> lines;
  for (int n = 1; n <= 14; ++n) lines.push_back("picture row " + std::to_string(n));
  ShowStoryPicture(Lines<15>(lines));

  ASSERT_EQ(log_.size(), 202u);
  for (std::size_t i = 0; i <= 100; ++i) {  // the fade-out
    SCOPED_TRACE("fade-out frame " + std::to_string(i));
    const Frame& frame = log_[i].frame;
    EXPECT_EQ(frame.cursor_column, 1);
    EXPECT_EQ(frame.cursor_row, 1);
    for (int row = 1; row <= 15; ++row) {
      for (int column = 1; column <= 79; ++column)
        ASSERT_EQ(frame.At(column, row), (Cell{' ', attr_left})) << column << "," << row;
      ASSERT_EQ(frame.At(80, row), (Cell{'X', 0x07})) << "row " << row;
    }
    for (int row = 16; row <= kScreenRows; ++row)
      ASSERT_EQ(FrameRowText(frame, row), std::string(80, 'X')) << "row " << row;
  }
  for (int row = 1; row <= 14; ++row) {
    const std::string expected = "picture row " + std::to_string(row);
    EXPECT_EQ(RowText(row, 1, static_cast<int>(expected.size())), expected);
    EXPECT_TRUE(RowBlank(row, static_cast<int>(expected.size()) + 1)) << "row " << row;
  }
  // This covers the old text below the picture, which was still there in every fade-out frame.
  for (int row = 15; row <= kScreenRows; ++row) EXPECT_TRUE(RowBlank(row)) << "row " << row;
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 15) << "narration starts on row 15";
  EXPECT_EQ(NowMs(), 2020);
}

}  // namespace
}  // namespace ansicomic::testing
