// The console on the memory platform: screen, window, colours, keys, the virtual clock and the
// break request.
#include <string>
#include <utility>

#include "console_fixture.h"

namespace ansicomic::testing {
namespace {

using Position = std::pair<int, int>;  // column, row

// Row r holds the letter 'A' + r - 1 in every column, so moved and cleared rows show.
Frame LetteredDisplay() {
  Frame display = BlankDisplay();
  // The letters run from 'A' in row 1 to 'Y' in row 25, so no two rows look alike. After a scroll
  // by one line, row r must read as Letters(r + 1) does.
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      display.At(column, row) = Cell{static_cast<std::uint8_t>('A' + row - 1), 0x07};
  return display;
}

// The text that RowText gives for an untouched row of LetteredDisplay. A smaller `count` fits a
// part of the row: columns 31 to 80 compare with Letters(row, 50).
std::string Letters(int row, int count = kScreenColumns) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>('A' + row - 1));
}

// The cursor as the frame holds it, counted from the screen's corner, where Cursor() counts from
// the window's. With a window at column 11, row 6, Cursor() gives (1, 1) where this gives (11, 6).
Position ScreenCursor() { return {ConsoleDisplay().cursor_column, ConsoleDisplay().cursor_row}; }

// The wrap is not put off until the next byte. The 'x' fills column 80 of row 25 and the screen
// scrolls within the same call, so 'x' is found at the end of row 24, after 79 letters of the old
// row 25.
TEST_F(ConsoleTest, ByteAtTheBottomRightCornerScrollsAtOnce) {
  Start(80, 25, LetteredDisplay());
  WriteChar('x');
  EXPECT_EQ(Cursor(), Position(1, 25));
  EXPECT_TRUE(RowBlank(25));
  EXPECT_EQ(RowText(24), Letters(25, 79) + "x");
  EXPECT_EQ(RowText(1), Letters(2));
}

// Starting in column 1, 79 bytes bring the cursor to column 80 with that cell still unwritten, so
// row 1 keeps its 'A's. The 80th byte fills the cell, and only then does the screen scroll.
TEST_F(ConsoleTest, SeventyNineSpacesStayOnTheRowTheEightiethWraps) {
  Start(1, 25, LetteredDisplay());
  WriteText(std::string(79, ' '));
  EXPECT_EQ(Cursor(), Position(80, 25));
  EXPECT_EQ(RowText(1), Letters(1));
  WriteChar(' ');
  EXPECT_EQ(Cursor(), Position(1, 25));
  EXPECT_EQ(RowText(1), Letters(2));
}

// A line feed keeps the column, so the cursor stays at 10. Column 80 is checked for 0x2E because
// the whole new row must take TextAttr, not just the cells near the cursor.
TEST_F(ConsoleTest, LineFeedOnTheBottomRowScrollsInARowInTextAttr) {
  Start(10, 25, LetteredDisplay());
  TextAttr = 0x2E;
  WriteChar(10);
  EXPECT_EQ(Cursor(), Position(10, 25));
  EXPECT_EQ(RowText(1), Letters(2));
  EXPECT_EQ(RowText(24), Letters(25));
  EXPECT_TRUE(RowBlank(25));
  EXPECT_EQ(At(80, 25).attr, 0x2E);
}

TEST_F(ConsoleTest, ControlBytesMoveTheCursorWithoutWriting) {
  struct Case {
    std::uint8_t byte;
    Position start;
    Position cursor;
  };
  // Carriage return goes to column 1, line feed goes down a row in the same column, and backspace
  // goes one column left but stops at column 1 rather than climbing to the row above. The bell
  // moves nothing and must sound once.
  const Case kCases[] = {
      {13, {10, 5}, {1, 5}}, {10, {10, 5}, {10, 6}}, {8, {10, 5}, {9, 5}},
      {8, {1, 5}, {1, 5}},   {7, {10, 5}, {10, 5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    // Start makes a new MemoryPlatform, so BeepCount below counts the beeps of this case alone.
    Start(c.start.first, c.start.second, LetteredDisplay());
    WriteChar(c.byte);
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(RowText(c.start.second), Letters(c.start.second));
    EXPECT_EQ(platform().BeepCount(), c.byte == 7 ? 1 : 0);
  }
}

// WriteChar does not interpret sequences; those go in through AnsiFeed. Here 27 takes a cell and
// moves the cursor on like a letter.
TEST_F(ConsoleTest, EscapeIsDrawnAsAGlyph) {
  WriteChar(27);
  EXPECT_EQ(At(1, 1).ch, 27);
  EXPECT_EQ(Cursor(), Position(2, 1));
}

TEST_F(ConsoleTest, ClrScrInALowerWindowBlanksOnlyItsRows) {
  Start(40, 3, LetteredDisplay());
  Window(1, 10, 80, 25);
  ClrScr();
  for (int row = 1; row <= 9; ++row) EXPECT_EQ(RowText(row), Letters(row)) << row;
  for (int row = 10; row <= 25; ++row) EXPECT_TRUE(RowBlank(row)) << row;
  EXPECT_EQ(Cursor(), Position(1, 1));
  EXPECT_EQ(ScreenCursor(), Position(1, 10));
}

// Both edges of the window are inside the row, so every window row is checked in three parts:
// columns 1 to 10 and 31 to 80 keep their letters, and columns 11 to 30 turn blank in the new
// attribute.
TEST_F(ConsoleTest, ClrScrInANarrowWindowBlanksOnlyItsCells) {
  Start(40, 3, LetteredDisplay());
  Window(11, 6, 30, 15);
  TextAttr = 0x1F;
  ClrScr();
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    if (row < 6 || row > 15) {
      EXPECT_EQ(RowText(row), Letters(row));
      continue;
    }
    EXPECT_EQ(RowText(row, 1, 10), Letters(row, 10));
    EXPECT_TRUE(RowBlank(row, 11, 30));
    EXPECT_EQ(At(11, row).attr, 0x1F);
    EXPECT_EQ(At(30, row).attr, 0x1F);
    EXPECT_EQ(RowText(row, 31, 80), Letters(row, 50));
  }
  EXPECT_EQ(Cursor(), Position(1, 1));
  EXPECT_EQ(ScreenCursor(), Position(11, 6));
}

TEST_F(ConsoleTest, TextWrapsAndScrollsInsideTheWindow) {
  Start(1, 1, LetteredDisplay());
  Window(11, 6, 20, 8);  // 10 columns, 3 rows
  std::string text;
  for (int i = 0; i < 35; ++i) text += static_cast<char>('0' + i % 10);
  WriteText(text);
  // 30 characters fill the window and scroll it once; the last 5 start its bottom row again.
  EXPECT_EQ(RowText(6, 11, 20), "0123456789");
  EXPECT_EQ(RowText(7, 11, 20), "0123456789");
  EXPECT_EQ(RowText(8, 11, 20), "01234     ");
  EXPECT_EQ(Cursor(), Position(6, 3));
  // The wrap and the scroll must move the window's cells only. Rows 5 and 9 touch the window from
  // above and below, and the loop covers what lies left and right of it in its own rows.
  EXPECT_EQ(RowText(5), Letters(5));
  EXPECT_EQ(RowText(9), Letters(9));
  for (int row = 6; row <= 8; ++row) {
    EXPECT_EQ(RowText(row, 1, 10), Letters(row, 10)) << row;
    EXPECT_EQ(RowText(row, 21, 80), Letters(row, 60)) << row;
  }
}

// GotoXY(5, 2) in a window that starts at column 11, row 6 is column 15, row 7 of the screen. The
// clearing therefore covers columns 15 to 30, leaves column 31 alone and does not move the cursor.
TEST_F(ConsoleTest, ClrEolStopsAtTheWindowEdge) {
  Start(1, 1, LetteredDisplay());
  Window(11, 6, 30, 15);
  GotoXY(5, 2);
  TextAttr = 0x1F;
  ClrEol();
  EXPECT_EQ(RowText(7, 1, 14), Letters(7, 14));
  EXPECT_TRUE(RowBlank(7, 15, 30));
  EXPECT_EQ(RowText(7, 31, 80), Letters(7, 50));
  EXPECT_EQ(At(30, 7).attr, 0x1F);
  EXPECT_EQ(Cursor(), Position(5, 2));
}

TEST_F(ConsoleTest, InvalidWindowIsIgnored) {
  // The members are int so that the trace prints them as numbers; std::uint8_t would be printed as
  // a character. Every value fits in 0 to 255, so the casts in the call to Window lose nothing.
  struct Rect {
    int x1, y1, x2, y2;
  };
  const Rect kInvalid[] = {
      {0, 1, 80, 25},  {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26},
      {11, 1, 10, 25}, {1, 6, 80, 5},  {0, 0, 0, 0},   {255, 255, 255, 255},
  };
  for (const Rect& r : kInvalid) {
    SCOPED_TRACE(::testing::Message() << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2);
    Start(1, 1);
    Window(5, 5, 10, 10);
    GotoXY(2, 3);
    Window(static_cast<std::uint8_t>(r.x1), static_cast<std::uint8_t>(r.y1),
           static_cast<std::uint8_t>(r.x2), static_cast<std::uint8_t>(r.y2));
    // A refused rectangle must leave the cursor where it was as well as the old window in force.
    // GotoXY(2, 3) in the window at (5, 5) is (6, 7) on the screen, while an accepted window would
    // have moved the cursor to its own corner.
    EXPECT_EQ(ScreenCursor(), Position(6, 7));
    const WindowRect& window = CurrentWindow();
    EXPECT_EQ(std::pair(window.left, window.top), Position(5, 5));
    EXPECT_EQ(std::pair(window.right, window.bottom), Position(10, 10));
  }
}

// The smallest window: left equals right and top equals bottom. Each byte is drawn and then
// scrolled out by its own wrap, so the cell ends blank, and the cells around it must not take
// part.
TEST_F(ConsoleTest, WindowOfOneCellIsValid) {
  Start(1, 1, LetteredDisplay());
  Window(80, 25, 80, 25);
  EXPECT_EQ(ScreenCursor(), Position(80, 25));
  WriteText(std::string_view("ab"));  // each byte wraps and scrolls the one cell
  EXPECT_EQ(At(80, 25).ch, ' ');
  EXPECT_EQ(RowText(25, 1, 79), Letters(25, 79));
  EXPECT_EQ(RowText(24), Letters(24));
}

TEST_F(ConsoleTest, GotoXYOutsideTheWindowIsIgnored) {
  struct Case {
    Position target;
    Position screen;  // where the cursor is on the screen afterwards
  };
  // The window is 20 columns by 10 rows, so (20, 10) is its last cell, at 11 + 19 = 30 and 6 + 9 =
  // 15 on the screen. The other targets are zero or past an edge, even (80, 25), which exists on
  // the screen, and they leave the cursor at (3, 3), which is (13, 8) there.
  const Case kCases[] = {
      {{20, 10}, {30, 15}}, {{1, 1}, {11, 6}},  {{0, 1}, {13, 8}},   {{1, 0}, {13, 8}},
      {{21, 1}, {13, 8}},   {{1, 11}, {13, 8}}, {{80, 25}, {13, 8}}, {{255, 255}, {13, 8}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.target.first << "," << c.target.second);
    Start(1, 1);
    Window(11, 6, 30, 15);
    GotoXY(3, 3);
    GotoXY(static_cast<std::uint8_t>(c.target.first), static_cast<std::uint8_t>(c.target.second));
    EXPECT_EQ(ScreenCursor(), c.screen);
  }
}

TEST_F(ConsoleTest, TextColorAndTextBackgroundSetTheirBits) {
  struct Case {
    std::uint8_t before;
    bool background;  // TextBackground, else TextColor
    std::uint8_t colour;
    std::uint8_t after;
  };
  // The low four bits are the text colour, the next three the background and the top bit blink.
  // TextColor(22) on 0x10 gives 22 & 15 = 6, plus 0x80 for blink, plus the old background: 0x96.
  // TextBackground keeps three bits of its value, so 9 counts as 1 and turns 0x07 into 0x17.
  const Case kCases[] = {
      {0x9F, false, 4, 0x14},   // below 16: the blink bit goes
      {0x10, false, 22, 0x96},  // 16 and up: colour and 15, blinking
      {0x70, false, 31, 0xFF}, {0x20, false, 16, 0xA0}, {0x00, false, 200, 0x88},
      {0x8F, true, 4, 0xCF},  // foreground and blink kept
      {0x07, true, 9, 0x17},   {0x0A, true, 31, 0x7A},  {0xF1, true, 0, 0x81},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << (c.background ? "TextBackground(" : "TextColor(")
                                      << int{c.colour} << ") from " << int{c.before});
    TextAttr = c.before;
    if (c.background)
      TextBackground(c.colour);
    else
      TextColor(c.colour);
    EXPECT_EQ(int{TextAttr}, int{c.after});
  }
}

TEST_F(ConsoleTest, WrittenAndClearedCellsTakeTextAttr) {
  TextAttr = 0x9E;
  WriteChar('a');
  // The inner parentheses are needed: without them the preprocessor would split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(At(1, 1), (Cell{'a', 0x9E}));
  TextAttr = 0x31;
  ClrScr();
  EXPECT_EQ(At(1, 1), (Cell{' ', 0x31}));
  EXPECT_EQ(At(80, 25), (Cell{' ', 0x31}));
}

TEST_F(ConsoleTest, StartTakesTextAttrFromTheCellUnderTheCursorWithoutBlink) {
  struct Case {
    std::uint8_t cell_attr;
    std::uint8_t text_attr;
  };
  for (const Case& c : {Case{0xCE, 0x4E}, Case{0x1E, 0x1E}, Case{0x80, 0x00}}) {
    SCOPED_TRACE(int{c.cell_attr});
    // All other cells hold 0x07, so a start that read the attribute from the wrong cell would
    // show. The top bit is dropped on the way: 0xCE becomes 0x4E, and 0x80 becomes 0.
    Frame display = FilledDisplay(' ', 0x07);
    display.At(5, 3).attr = c.cell_attr;
    Start(5, 3, display);
    EXPECT_EQ(int{TextAttr}, int{c.text_attr});
    EXPECT_EQ(Cursor(), Position(5, 3));
    EXPECT_EQ(CurrentWindow().Width(), kScreenColumns);
    EXPECT_EQ(CurrentWindow().Height(), kScreenRows);
  }
}

TEST_F(ConsoleTest, ReadKeyGivesKeysInOrderExtendedKeysAsZeroThenScanCode) {
  platform().ScheduleKey(PlatformTime{0}, 'a');
  platform().ScheduleExtendedKey(PlatformTime{0}, 0x48);
  platform().ScheduleKey(PlatformTime{0}, 'b');
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());  // the scan code is there at once
  EXPECT_EQ(ReadKey(), 0x48);
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_FALSE(KeyPressed());
  // All the keys were due at time 0, so no read had to wait and the clock never moved.
  EXPECT_EQ(NowMs(), 0);
}

TEST_F(ConsoleTest, KeyPressedSeesKeysThatArrivedWithoutTakingThem) {
  platform().ScheduleKey(std::chrono::milliseconds(100), 'k');
  // The clock stands at 0, 99 and 100 ms for these checks, so the key must show exactly when it is
  // due and not 1 ms before. The second true result shows that asking does not use the key up.
  EXPECT_FALSE(KeyPressed());
  Delay(99);
  EXPECT_FALSE(KeyPressed());
  Delay(1);
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'k');
  EXPECT_FALSE(KeyPressed());
}

TEST_F(ConsoleTest, ReadKeyWaitsForTheNextKey) {
  platform().ScheduleKey(std::chrono::milliseconds(500), 'z');
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_EQ(NowMs(), 500);
}

TEST_F(ConsoleTest, DelayDeadlinesFollowEachOther) {
  Delay(30);
  Delay(30);
  EXPECT_EQ(NowMs(), 60);
}

// The first delay ends at 30 ms, so a deadline that simply followed it would be 60 ms. After the
// key wait that is long past and the second delay would return at once; it has to count from 1000
// ms instead.
TEST_F(ConsoleTest, DelayAfterALongKeyWaitStartsFromNow) {
  platform().ScheduleKey(std::chrono::milliseconds(1000), 'k');
  Delay(30);
  ReadKey();
  EXPECT_EQ(NowMs(), 1000);
  Delay(30);
  EXPECT_EQ(NowMs(), 1030);
}

TEST_F(ConsoleTest, EveryWaitPresentsWhatWasWrittenFirst) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*wait)();
  };
  const Case kCases[] = {
      {"Delay", [] { Delay(1); }},
      {"KeyPressed", [] { KeyPressed(); }},
      {"ReadKey", [] { ReadKey(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Start(1, 1);
    platform().ScheduleKey(std::chrono::milliseconds(5), 'k');
    bool seen_before_waiting = false;
    // Set after Start, which replaces the platform and any callback with it. The flag is
    // overwritten at each present, so the last one decides: it must show the 'x' while the clock
    // is still at 0, before the wait has used any time.
    platform().OnPresent([&](const Frame& frame, MemoryPlatform& p) {
      seen_before_waiting = frame.At(1, 1).ch == 'x' && p.Now() == PlatformTime{0};
    });
    WriteChar('x');
    c.wait();
    EXPECT_TRUE(seen_before_waiting);
  }
}

// The body makes none of the calls that wait, so its text must have been presented by the time
// RunProgram returns.
TEST_F(ConsoleTest, ProgramThatEndsNormallyExitsWithZero) {
  bool finished = false;
  EXPECT_EQ(RunProgram([&] {
              WriteText(std::string_view("done"));
              finished = true;
            }),
            0);
  EXPECT_TRUE(finished);
  EXPECT_EQ(platform().LastFrame().At(1, 1).ch, 'd');
}

// A break request arrives at 10 ms, while the program waits in Delay(20); two keys wait since
// 5 ms. What the program does next decides when the request is acted on.
TEST_F(ConsoleTest, BreakRequestEndsTheProgramAtTheNextOutputOrKeyRead) {
  struct Case {
    const char* name;
    void (*after_delay)();
    bool body_ends;  // the request is acted on only after the body has returned
  };
  const Case kCases[] = {
      {"WriteChar", [] { WriteChar('x'); }, false},
      {"WriteText", [] { WriteText(std::string_view("xyz")); }, false},
      {"WriteLine", [] { WriteLine(); }, false},
      {"ReadKey", [] { ReadKey(); }, false},
      {"program end", [] {}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Start(10, 5);
    platform().ScheduleKey(std::chrono::milliseconds(5), 'a');
    platform().ScheduleKey(std::chrono::milliseconds(5), 'b');
    platform().ScheduleBreak(std::chrono::milliseconds(10));
    // Stays false when the call after the delay does not come back to the body. In the "program
    // end" case the body finishes first, and the exit code must still be the break's.
    bool went_on = false;
    const int code = RunProgram([&] {
      // The request comes at 10 ms but does not cut the delay short; it stays pending until the
      // delay ends at 20 ms.
      Delay(20);
      c.after_delay();
      went_on = true;
    });
    EXPECT_EQ(code, kBreakExitCode);
    EXPECT_EQ(went_on, c.body_ends);
    // Start put the cursor at column 10, so ^C takes columns 10 and 11. The blanks after it show
    // that the output which met the request was not written.
    EXPECT_EQ(RowText(5, 10, 13), "^C  ");
    EXPECT_EQ(Cursor(), Position(1, 6));
    EXPECT_EQ(platform().LastFrame().At(11, 5).ch, 'C');
    EXPECT_FALSE(KeyPressed());  // the waiting keys were dropped
  }
}

// No key is scheduled, so the request alone ends the wait, at 40 ms and not at some later poll.
TEST_F(ConsoleTest, BreakRequestEndsAKeyWait) {
  platform().ScheduleBreak(std::chrono::milliseconds(40));
  EXPECT_EQ(RunProgram([] { ReadKey(); }), kBreakExitCode);
  EXPECT_EQ(NowMs(), 40);
  EXPECT_EQ(RowText(1, 1, 2), "^C");
  EXPECT_EQ(Cursor(), Position(1, 2));
}

TEST_F(ConsoleTest, BreakRequestWaitsThroughDelaysAndKeyPressed) {
  platform().ScheduleBreak(std::chrono::milliseconds(10));
  bool reached = false;
  EXPECT_EQ(RunProgram([&] {
              Delay(20);
              KeyPressed();
              Delay(20);
              reached = true;
              WriteChar('x');
            }),
            kBreakExitCode);
  EXPECT_TRUE(reached);
  EXPECT_EQ(RowText(1, 1, 3), "^C ");
}

TEST_F(ConsoleTest, BreakWhileScrolledToTheBottomScrollsForItsLineEnd) {
  Start(1, 25, LetteredDisplay());
  platform().ScheduleBreak(PlatformTime{0});
  EXPECT_EQ(RunProgram([] {
              Delay(1);
              WriteChar('x');
            }),
            kBreakExitCode);
  // The line end after ^C scrolls row 25 up to row 24. The third column still holds the old row's
  // 'Y', so neither the 'x' nor a clearing touched it.
  EXPECT_EQ(RowText(24, 1, 3), "^C" + Letters(25, 1));
  EXPECT_TRUE(RowBlank(25));
  EXPECT_EQ(Cursor(), Position(1, 25));
}

}  // namespace
}  // namespace ansicomic::testing
