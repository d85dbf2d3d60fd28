// The interpreter on the memory console: byte streams in, screen, cursor and colour state out.
// ESC is written "\033" (an octal escape stops after three digits, so it never eats the
// parameter digits behind it, as "\x1b" followed by a hex digit would).
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console_fixture.h"

namespace ansicomic::testing {
namespace {

using Position = std::pair<int, int>;  // column, row

using AnsiTest = ConsoleTest;

constexpr std::uint8_t kFillChar = '.';

// How many cells of the screen no longer hold the fill character.
int ChangedCells() {
  int changed = 0;
  for (const Cell& cell : ConsoleDisplay().cells) changed += cell.ch != kFillChar;
  return changed;
}

// The attribute of the cell just left of the cursor: where the last character went.
std::uint8_t LastDrawnAttr() {
  const Frame& display = ConsoleDisplay();
  return display.At(display.cursor_column - 1, display.cursor_row).attr;
}

TEST_F(AnsiTest, CursorCommandsMoveOrAreIgnored) {
  struct Case {
    std::string_view bytes;
    Position cursor;
  };
  // clang-format off
  const Case kCases[] = {
      {"\033[5;10H", {10, 5}},  {"\033[H", {1, 1}},      {"\033[7f", {1, 7}},
      {"\033[25;80H", {80, 25}}, {"\033[05;07f", {7, 5}}, {"\033[;5H", {5, 1}},
      {"\033[0;0H", {1, 1}},     {"\033[;;5H", {1, 1}},   {"\033[3;;H", {1, 3}},
      {"\033[1;2;3H", {2, 1}},   {"\033[;H", {1, 1}},
      // An absolute target off the screen is ignored, not clamped.
      {"\033[99;99H", {10, 5}}, {"\033[26;1H", {10, 5}}, {"\033[1;81H", {10, 5}},
      // Relative moves default to 1, keep 0 as 0 and stop at the screen's edges.
      {"\033[0A", {10, 5}}, {"\033[A", {10, 4}},   {"\033[9A", {10, 1}},  {"\033[;3A", {10, 5}},
      {"\033[;A", {10, 4}}, {"\033[B", {10, 6}},   {"\033[99B", {10, 25}}, {"\033[C", {11, 5}},
      {"\033[78C", {80, 5}}, {"\033[70C", {80, 5}}, {"\033[3D", {7, 5}},  {"\033[20D", {1, 5}},
      {"\033[2;3A", {10, 3}},
      // A command reads only the parameters it needs: a long one behind them is never reached.
      {"\033[1;2;300H", {2, 1}}, {"\033[2;100A", {10, 3}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(Printable(c.bytes));
    Start(10, 5, FilledDisplay(kFillChar, 0x07));
    Feed(c.bytes);
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(ChangedCells(), 0);
    EXPECT_TRUE(Ansi.EscBuffer.empty());
  }
}

TEST_F(AnsiTest, RejectedSequencesAreShownAsText) {
  struct Case {
    Position start;
    std::string_view bytes;
    std::string_view text;  // what appears from the start position on
    Position cursor;
  };
  const Case kCases[] = {
      {{10, 5}, "\033x", "\033x", {12, 5}},
      {{10, 5}, "\033\033x", "\033\033x", {13, 5}},
      // The second ESC is shown too and starts no sequence.
      {{10, 5}, "\033[1\033[2m", "\033[1\033[2m", {17, 5}},
      {{10, 5}, "\033[[", "\033[[", {13, 5}},
      {{10, 5}, "\033[1;2z", "\033[1;2z", {16, 5}},
      {{1, 1}, "\033[5;5hx", "\033[5;5hx", {8, 1}},
      {{10, 5}, "\033[?25l", "\033[?25l", {16, 5}},
      {{10, 5}, "\033[1M", "\033[1M", {14, 5}},
      {{10, 5}, "\033[ 1m", "\033[ 1m", {15, 5}},
      {{10, 5}, "\033[1;2S", "\033[1;2S", {16, 5}},
      // A parameter of three digits or more: the rest of the sequence and its letter are shown,
      // then the command goes on without that parameter.
      {{10, 5}, "\033[100A", "\033[100A", {16, 4}},
      {{10, 5}, "\033[5;100H", "\033[100H", {1, 5}},
      {{10, 5}, "\033[100;5H", "\033[100;5H", {1, 1}},
      {{10, 5}, "\033[100J", "\033[100J", {16, 5}},
      {{10, 5}, "\033[1234m", "\033[1234m", {17, 5}},
      {{10, 5}, "\033[001m", "\033[001m", {16, 5}},
      // What is shown starts at the long parameter, after the empty one read before it.
      {{10, 5}, "\033[;100H", "\033[100H", {1, 1}},
      {{10, 5}, "\033[200;1m", "\033[200;1m", {18, 5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Printable(c.bytes));
    Start(c.start.first, c.start.second, FilledDisplay(kFillChar, 0x07));
    Feed(c.bytes);
    const int row = c.start.second;
    const int from = c.start.first;
    EXPECT_EQ(Printable(RowText(row, from, from + static_cast<int>(c.text.size()) - 1)),
              Printable(c.text));
    EXPECT_EQ(ChangedCells(), static_cast<int>(c.text.size()));
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_TRUE(Ansi.EscBuffer.empty());
  }
}

TEST_F(AnsiTest, ControlBytesInsideARejectedSequenceStillAct) {
  // ESC then CR: the ESC glyph, then the carriage return with background 0.
  Start(5, 5);
  Feed("\033[44m\033\r");
  EXPECT_EQ(At(5, 5).ch, 27);
  EXPECT_EQ(At(5, 5).attr, 0x17);
  EXPECT_EQ(Cursor(), Position(1, 5));
  EXPECT_EQ(TextAttr & 0x70, 0);

  // ESC[ then LF: both shown, then a line feed that keeps the column.
  Start(1, 1);
  Feed("\033[\n");
  EXPECT_EQ(RowText(1, 1, 3), "\033[ ");
  EXPECT_EQ(Cursor(), Position(3, 2));
}

TEST_F(AnsiTest, SequenceOfFiftyBytesIsTheLongestPerformed) {
  std::string params;
  for (int i = 0; i < 24; ++i) params += "1;";
  ASSERT_EQ(params.size(), 48u);

  Feed("\033[" + params + "m" + "x");
  EXPECT_EQ(RowText(1, 1, 2), "x ");
  EXPECT_EQ(At(1, 1).attr, 0x0F);  // bold, performed as one command

  // The 48th parameter, behind 47 empty ones (each a reset), still counts.
  Start(1, 1);
  Feed("\033[" + std::string(47, ';') + "5mx");
  EXPECT_EQ(At(1, 1).attr, 0x87);

  Start(1, 1);
  const std::string held = "\033[" + params + "1";  // 49 parameter bytes: 51 held
  Feed(held);
  EXPECT_TRUE(Ansi.EscBuffer.empty());
  EXPECT_EQ(RowText(1, 1, 51), held);
  Feed("m");  // now an ordinary character
  EXPECT_EQ(RowText(1, 1, 53), held + "m ");
  EXPECT_EQ(Cursor(), Position(53, 1));
  EXPECT_EQ(At(52, 1).attr, 0x07);
  EXPECT_FALSE(Ansi.BoldOn);
}

TEST_F(AnsiTest, SequenceSpansCallsAndTheCallerOwnLineEnd) {
  Feed("\033[3");
  EXPECT_EQ(Ansi.EscBuffer.view(), "\033[3");
  EXPECT_TRUE(RowBlank(1));
  EXPECT_EQ(Cursor(), Position(1, 1));

  WriteLine();  // the page's own line end, straight to the console
  Feed("3mx");
  EXPECT_TRUE(Ansi.EscBuffer.empty());
  EXPECT_EQ(At(1, 2).ch, 'x');
  EXPECT_EQ(At(1, 2).attr, 0x06);  // ESC[33m: brown
  EXPECT_TRUE(RowBlank(1));
}

TEST_F(AnsiTest, GraphicRenditionColoursTheNextCharacter) {
  struct Case {
    std::string_view bytes;  // ends with the character whose cell is checked
    std::uint8_t attr;
    std::int16_t fg;
    std::int16_t bg;
  };
  const Case kCases[] = {
      {"x", 0x07, 7, 0},
      {"\033[1mx", 0x0F, 15, 0},
      {"\033[1mx\033[32my", 0x0A, 10, 0},  // bold applies again to the new colour
      {"\033[1mx\033[30my", 0x08, 8, 0},
      {"\033[5;33mx", 0x86, 22, 0},
      {"\033[31;42mx", 0x24, 4, 2},
      {"\033[7mx", 0x70, 0, 7},
      {"\033[7;44mx", 0x71, 1, 7},
      // Under reverse every later consumption of the pending flags exchanges the colours again.
      {"\033[7mx\033[1my", 0x07, 7, 8},
      {"\033[7mx\033[33my", 0x67, 7, 6},
      {"\033[7mx\033[7my", 0x07, 7, 0},
      {"\033[7mx\033[38my", 0x07, 7, 0},
      {"\033[7mx\033[39my", 0x07, 7, 0},
      {"\033[7mx\033[22my", 0x70, 0, 7},  // 22 is no parameter of ours: nothing pending
      // Bold and blink are ORed into the foreground; exchanged into the background they are lost.
      {"\033[1;5;7mx", 0x70, 0, 31},
      {"\033[1;;5mx", 0x87, 23, 0},  // the empty parameter resets between bold and blink
      // Nothing but the two reset forms switches bold, blink or reverse off.
      {"\033[1mx\033[22my", 0x0F, 15, 0},
      {"\033[5mx\033[25my", 0x87, 23, 0},
      {"\033[1mx\033[;my", 0x0F, 15, 0},
      {"\033[1mx\033[my", 0x07, 7, 0},
      {"\033[1m\033[0mx", 0x07, 7, 0},
      {"\033[1m\033[00mx", 0x07, 7, 0},
      {"\033[44;1m\033[mx", 0x07, 7, 0},
      {"\033[1;mx", 0x0F, 15, 0},
      {"\033[01mx", 0x0F, 15, 0},
      // A rejected parameter leaves the colour state as it was.
      {"\033[001mx", 0x07, 7, 0},
      {"\033[32m\033[1;200mx", 0x0A, 10, 0},
      {"\033[200;1mx", 0x07, 7, 0},  // nothing after a rejected parameter takes effect
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Printable(c.bytes));
    Start(1, 1);
    Feed(c.bytes);
    EXPECT_EQ(LastDrawnAttr(), c.attr);
    EXPECT_EQ(Ansi.FgColor, c.fg);
    EXPECT_EQ(Ansi.BgColor, c.bg);
  }
}

TEST_F(AnsiTest, ColourParametersFollowTheAnsiOrder) {
  constexpr std::uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Start(1, 1);
    Feed("\033[3" + std::to_string(i) + ";4" + std::to_string(7 - i) + "mx");
    EXPECT_EQ(At(1, 1).attr, kPcColour[i] | kPcColour[7 - i] << 4);
  }
}

TEST_F(AnsiTest, ConsoleColoursSetDirectlyDoNotLeakIntoInterpretedText) {
  TextColor(14);
  TextBackground(3);
  Feed("x");
  EXPECT_EQ(At(1, 1).attr, 0x07);
}

TEST_F(AnsiTest, LongParameterInGraphicRenditionKeepsEarlierParameters) {
  Feed("\033[1;200m");
  EXPECT_EQ(Printable(RowText(1, 1, 6)), Printable("\033[200m"));
  for (int column = 1; column <= 6; ++column) EXPECT_EQ(At(column, 1).attr, 0x0F) << column;
  EXPECT_TRUE(Ansi.BoldOn);
  Feed("x");
  EXPECT_EQ(At(7, 1).attr, 0x0F);
}

TEST_F(AnsiTest, ControlBytesMoveTheCursor) {
  struct Case {
    Position start;
    std::string_view bytes;
    int row;
    std::string_view row_text;  // the first columns of `row` afterwards
    Position cursor;
  };
  // clang-format off
  const Case kCases[] = {
      {{1, 1}, "a\nb", 1, "a ", {3, 2}},
      {{1, 1}, "a\nb", 2, " b", {3, 2}},
      {{1, 1}, "abc\rd", 1, "dbc", {2, 1}},
      {{5, 5}, "abc\vd", 5, "    abc ", {2, 1}},
      {{5, 5}, "abc\vd", 1, "d ", {2, 1}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(Printable(c.bytes));
    Start(c.start.first, c.start.second);
    Feed(c.bytes);
    EXPECT_EQ(RowText(c.row, 1, static_cast<int>(c.row_text.size())), c.row_text);
    EXPECT_EQ(Cursor(), c.cursor);
  }
}

TEST_F(AnsiTest, FormFeedClearsWithBlackThenTextTakesItsColours) {
  Start(1, 1, FilledDisplay(kFillChar, 0x07));
  Feed("\033[44mab\fd");
  EXPECT_EQ(ChangedCells(), 80 * 25);
  EXPECT_EQ(At(2, 1).attr & 0x70, 0);
  EXPECT_EQ(At(80, 25).attr & 0x70, 0);
  EXPECT_EQ(At(1, 1).ch, 'd');
  EXPECT_EQ(At(1, 1).attr, 0x17);
  EXPECT_EQ(Cursor(), Position(2, 1));
}

TEST_F(AnsiTest, RowScrolledInByLineFeedIsBlackByTabIsInTheColours) {
  Start(1, 25);
  Feed("\033[44mx\n");
  EXPECT_EQ(At(1, 24).ch, 'x');
  EXPECT_EQ(At(1, 24).attr, 0x17);
  EXPECT_TRUE(RowBlank(25));
  EXPECT_EQ(At(40, 25).attr & 0x70, 0x00);
  EXPECT_EQ(Cursor(), Position(2, 25));

  Start(75, 25, FilledDisplay(kFillChar, 0x07));
  Feed("\033[44m\t");
  EXPECT_EQ(Cursor(), Position(1, 25));
  EXPECT_EQ(RowText(24), std::string(80, kFillChar));
  EXPECT_TRUE(RowBlank(25));
  EXPECT_EQ(At(40, 25).attr, 0x17);
}

TEST_F(AnsiTest, BellSoundsForSeventyFiveMilliseconds) {
  std::uint16_t tone_while_waiting = 0;
  platform().OnPresent(
      [&](const Frame&, MemoryPlatform& p) { tone_while_waiting = p.CurrentToneHz(); });
  Feed("ab\acd");
  EXPECT_EQ(tone_while_waiting, 2000);
  EXPECT_EQ(platform().ToneCount(), 1);
  EXPECT_EQ(platform().CurrentToneHz(), 0);
  EXPECT_EQ(NowMs(), 75);
  EXPECT_EQ(platform().BeepCount(), 0);
  EXPECT_EQ(RowText(1, 1, 5), "abcd ");
}

TEST_F(AnsiTest, TabGoesToTheNextMultipleOfEightOrEndsTheLine) {
  struct Case {
    int from_column;
    Position cursor;
  };
  const Case kCases[] = {
      {1, {8, 5}},   {7, {8, 5}},   {8, {16, 5}}, {15, {16, 5}}, {16, {24, 5}}, {63, {64, 5}},
      {64, {72, 5}}, {71, {72, 5}}, {72, {1, 6}}, {73, {1, 6}},  {79, {1, 6}},  {80, {1, 6}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.from_column);
    Start(c.from_column, 5, FilledDisplay(kFillChar, 0x1E));
    Feed("\t");
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(ChangedCells(), 0);  // the cells passed over are not written
  }
}

TEST_F(AnsiTest, BackspaceBlanksTheCellBeforeTheCursorInTheCurrentColours) {
  struct Case {
    Position start;
    Position cursor;
    bool blanks;  // the cell under the final cursor is blanked
  };
  // clang-format off
  const Case kCases[] = {
      {{10, 5}, {9, 5}, true},
      {{2, 1}, {1, 1}, true},
      {{1, 1}, {1, 1}, false},
      {{1, 5}, {80, 4}, true},  // back over the line start, onto column 80 of the row above
      {{1, 25}, {80, 24}, true},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.start.first << "," << c.start.second);
    Start(c.start.first, c.start.second, FilledDisplay(kFillChar, 0x07));
    Feed("\033[44m\b");
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(ChangedCells(), c.blanks ? 1 : 0);
    if (c.blanks) {
      EXPECT_EQ(At(c.cursor.first, c.cursor.second).ch, ' ');
      EXPECT_EQ(At(c.cursor.first, c.cursor.second).attr, 0x17);
    }
  }
}

TEST_F(AnsiTest, EraseCommandsBlankWithBlackAndKeepTheCursor) {
  struct Case {
    std::string_view bytes;
    Position first_blank;  // in reading order, inclusive; {0, 0} when nothing is blanked
    Position last_blank;
    Position cursor;
  };
  // J reads one parameter and K none, so a long parameter behind what they read is not shown.
  const Case kCases[] = {
      {"\033[2J", {1, 1}, {80, 25}, {1, 1}},     {"\033[02J", {1, 1}, {80, 25}, {1, 1}},
      {"\033[0J", {1, 5}, {80, 25}, {10, 5}},    {"\033[1J", {1, 1}, {80, 5}, {10, 5}},
      {"\033[J", {0, 0}, {0, 0}, {10, 5}},       {"\033[3J", {0, 0}, {0, 0}, {10, 5}},
      {"\033[;J", {0, 0}, {0, 0}, {10, 5}},      {"\033[99J", {0, 0}, {0, 0}, {10, 5}},
      {"\033[K", {10, 5}, {80, 5}, {10, 5}},     {"\033[0K", {10, 5}, {80, 5}, {10, 5}},
      {"\033[1K", {10, 5}, {80, 5}, {10, 5}},    {"\033[2K", {10, 5}, {80, 5}, {10, 5}},
      {"\033[2;100J", {1, 1}, {80, 25}, {1, 1}}, {"\033[;100J", {1, 5}, {80, 25}, {10, 5}},
      {"\033[100K", {10, 5}, {80, 5}, {10, 5}},
  };
  auto index = [](Position p) { return (p.second - 1) * kScreenColumns + p.first - 1; };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Printable(c.bytes));
    Start(10, 5, FilledDisplay(kFillChar, 0x4E));
    Feed(c.bytes);
    const bool any = c.first_blank.first != 0;
    int wrong = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const int i = index({column, row});
        const bool blank = any && i >= index(c.first_blank) && i <= index(c.last_blank);
        const Cell cell = At(column, row);
        wrong +=
            blank ? (cell.ch != ' ' || (cell.attr & 0x70) != 0) : !(cell == Cell{kFillChar, 0x4E});
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Cursor(), c.cursor);
    const WindowRect& window = CurrentWindow();
    EXPECT_EQ(window.Width(), kScreenColumns);
    EXPECT_EQ(window.Height(), kScreenRows);
  }
}

TEST_F(AnsiTest, SavedPositionServesOneRestore) {
  Start(10, 5);
  Feed("\033[u");
  EXPECT_EQ(Cursor(), Position(10, 5));

  Feed("\033[s\033[20;30H");
  EXPECT_EQ(Cursor(), Position(30, 20));
  Feed("\033[u");
  EXPECT_EQ(Cursor(), Position(10, 5));
  Feed("\033[3;3H\033[u");
  EXPECT_EQ(Cursor(), Position(3, 3));
}

TEST_F(AnsiTest, SaveIgnoresItsParameters) {
  Start(7, 3);
  Feed("\033[1;2s");
  EXPECT_EQ(Ansi.SavedRow, 3);
  EXPECT_EQ(Ansi.SavedCol, 7);
  Feed("\033[H\033[1;2u");
  EXPECT_EQ(Cursor(), Position(7, 3));
  EXPECT_TRUE(RowBlank(3));
}

// AnsiFeed on a span, as the page presenter feeds its lines, must do exactly what one AnsiFeed
// per byte does, wherever the stream is cut: runs of characters and of parameter bytes are
// handled together there, and cuts fall inside them and inside sequences.
struct FeedOutcome {
  Frame display;
  std::uint8_t text_attr = 0;
  AnsiState ansi;
  int exit_code = 0;
  long long now_ms = 0;
  friend bool operator==(const FeedOutcome&, const FeedOutcome&) = default;
};

TEST_F(AnsiTest, FeedingASpanIsFeedingEachByte) {
  struct Case {
    const char* what;
    std::string bytes;
    Position start;
    bool narrow_window = false;  // columns 11-30 of rows 6-15
    bool break_pending = false;
  };
  const Case kCases[] = {
      {"text wraps at the right edge and scrolls at the bottom",
       "abcdefghij\033[1mklmnopqrst" + std::string(90, 'x'),
       {75, 24}},
      {"pending colours meet runs of text", "\033[1;33mab\033[7mcd\033[0mef\033[5mgh", {1, 1}},
      {"control bytes among the text", "ab\tc\bd\re\nf\vg\x0ch\ai\x01j", {20, 10}},
      {"rejected sequences and a second ESC", "\033\033x\033[[y\033[1;2z\033[5;5hq", {1, 3}},
      {"a parameter of three digits", "\033[1;200mab\033[5;100Hcd\033[100;5He", {10, 5}},
      {"49 parameter bytes overflow, 48 do not",
       "\033[" + std::string(49, '1') + "mz\033[" + std::string(48, ';') + "my",
       {1, 1}},
      {"cursor, erase and save commands",
       "ab\033[3A\033[s\033[20;30Hc\033[u\033[0Jd\033[K",
       {40, 12}},
      {"a narrow window", "\033[33m" + std::string(70, 'w') + "\033[2Jv", {15, 3}, true},
      {"a break request at the next character", "\033[1mabc", {1, 1}, false, true},
  };
  auto run = [this](const Case& c, const std::vector<std::size_t>& cuts) {
    Start(c.start.first, c.start.second, FilledDisplay(kFillChar, 0x07));
    if (c.narrow_window) Window(11, 6, 30, 15);
    console_state::break_requested = c.break_pending;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    FeedOutcome outcome;
    outcome.exit_code = RunProgram([&] {
      if (cuts.empty()) {
        for (std::size_t i = 0; i < c.bytes.size(); ++i) AnsiFeed(bytes[i]);
        return;
      }
      std::size_t from = 0;
      for (std::size_t to : cuts) {
        AnsiFeed(std::span(bytes + from, to - from));
        from = to;
      }
    });
    outcome.display = ConsoleDisplay();
    outcome.text_attr = TextAttr;
    outcome.ansi = Ansi;
    outcome.now_ms = NowMs();
    return outcome;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const FeedOutcome byte_by_byte = run(c, {});
    const std::size_t size = c.bytes.size();
    EXPECT_TRUE(run(c, {size}) == byte_by_byte) << "in one span";
    for (std::size_t cut = 1; cut < size; ++cut)
      EXPECT_TRUE(run(c, {cut, size}) == byte_by_byte) << "cut after byte " << cut;
    for (std::size_t step = 2; step <= 7; ++step) {
      std::vector<std::size_t> cuts;
      for (std::size_t to = step; to < size; to += step) cuts.push_back(to);
      cuts.push_back(size);
      EXPECT_TRUE(run(c, cuts) == byte_by_byte) << "spans of " << step << " bytes";
    }
  }
}

TEST_F(AnsiTest, ResetForgetsColoursSavedPositionAndPendingSequence) {
  Feed("\033[1;7;44m\033[s\033[3");
  GotoXY(1, 2);
  AnsiReset();
  Feed("\033[ux");
  EXPECT_EQ(Cursor(), Position(2, 2));
  EXPECT_EQ(At(1, 2).ch, 'x');
  EXPECT_EQ(At(1, 2).attr, 0x07);
}

}  // namespace
}  // namespace ansicomic::testing
