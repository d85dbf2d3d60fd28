// The recording played back: its output events fed to a real terminal emulator (libvterm, 80x25)
// show, at every key wait and at the end, the memory display's screen cell by cell with its
// colours; and asciinema itself reads the file and prints exactly those bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cast_reader.h"
#include "files/output_files.h"
#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "record/recorder.h"
#include "show/script.h"
#include "temp_folder.h"
#include "vga/colour.h"
#include "vga/cp437.h"
#include "video/dac.h"
#include "vterm_terminal.h"

namespace ansicomic::testing {
namespace {

constexpr long long kKeyDelayMs = 1500;

// The memory display's screen at a moment of the show.
struct Moment {
  long long time_us = 0;
  Frame frame;
};

struct ShowMoments {
  std::vector<Moment> key_waits;
  Moment end;
};

// Plays the show as the recorder does, keeping the screen at each key wait and at the end.
ShowMoments PlayAndWatch() {
  ShowMoments moments;
  MemoryPlatform platform;
  Autopilot autopilot({std::chrono::milliseconds(kKeyDelayMs)}, [&](KeyWait, MemoryPlatform& p) {
    moments.key_waits.push_back({p.Now().count(), p.LastFrame()});
  });
  autopilot.Attach(platform);
  EXPECT_EQ(PlayShow(platform, BlankDisplay()), 0);
  moments.end = {platform.Now().count(), platform.LastFrame()};
  return moments;
}

const Cast& RecordedCast() {
  static const Cast cast = [] {
    RecordOptions options;
    options.key_delay = std::chrono::milliseconds(kKeyDelayMs);
    return ReadCast(RecordShow(options).cast);
  }();
  return cast;
}

std::string Describe(Rgb8 colour) {
  std::ostringstream text;
  text << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue};
  return text.str();
}

// How a cell of the frame looks with the blink phase given: a glyph shows only in its visible
// phase, in a colour other than its background, and when it is not a blank.
struct Look {
  bool glyph_shows = false;
  char32_t ch = U' ';
  CellColours colours;
};

Look LookOf(Cell cell, const DacPalette& dac, bool blink_phase_on) {
  Look look;
  look.colours = ComposeCell(cell, dac, blink_phase_on);
  look.ch = Cp437ToUnicode(cell.ch);
  look.glyph_shows = look.colours.glyph_visible && look.ch != U' ' &&
                     look.colours.foreground != look.colours.background;
  return look;
}

// The terminal's cells against the frame, glyphs and colours, and its cursor; the first few
// differences, or "" when the terminal shows the frame.
std::string Differences(const VtermTerminal& terminal, const Frame& frame, bool blink_phase_on) {
  std::ostringstream report;
  int differences = 0;
  auto differ = [&](int column, int row, const std::string& what) {
    if (++differences <= 5) report << "cell " << column << "," << row << ": " << what << "\n";
  };
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Look want = LookOf(frame.At(column, row), frame.dac, blink_phase_on);
      const VtermTerminal::CellView seen = terminal.At(row - 1, column - 1);
      if (want.glyph_shows ? seen.ch != want.ch : !seen.Blank())
        differ(column, row,
               "shows U+" + std::to_string(seen.ch) + " for U+" +
                   std::to_string(want.glyph_shows ? want.ch : U' '));
      const Rgb8 background = terminal.ToRgb(seen.background);
      if (background != want.colours.background)
        differ(column, row,
               "background " + Describe(background) + " for " + Describe(want.colours.background));
      const Rgb8 foreground = terminal.ToRgb(seen.foreground);
      if (want.glyph_shows && foreground != want.colours.foreground)
        differ(column, row,
               "foreground " + Describe(foreground) + " for " + Describe(want.colours.foreground));
    }
  }
  if (differences > 5) report << "... " << differences << " differences\n";
  const bool cursor_visible = frame.cursor_shape.Visible();
  const VTermPos cursor = terminal.Cursor();
  if (terminal.CursorVisible() != cursor_visible)
    report << "cursor " << (cursor_visible ? "hidden" : "shown") << "\n";
  else if (cursor_visible &&
           (cursor.row + 1 != frame.cursor_row || cursor.col + 1 != frame.cursor_column))
    report << "cursor at " << cursor.col + 1 << "," << cursor.row + 1 << " for "
           << frame.cursor_column << "," << frame.cursor_row << "\n";
  return report.str();
}

TEST(RecordedCastReplayed, ShowsTheMemoryDisplayAtEveryKeyWaitAndAtTheEnd) {
  const ShowMoments moments = PlayAndWatch();
  const Cast& cast = RecordedCast();
  ASSERT_TRUE(cast.valid);
  ASSERT_EQ(moments.key_waits.size(), 7u);
  VtermTerminal terminal(kScreenRows, kScreenColumns);
  std::size_t next_event = 0;
  auto replay_until = [&](long long time_us) {
    for (; next_event < cast.events.size() && cast.events[next_event].time_us <= time_us;
         ++next_event)
      if (cast.events[next_event].code == "o") terminal.Feed(cast.events[next_event].data);
  };
  for (std::size_t i = 0; i < moments.key_waits.size(); ++i) {
    const Moment& moment = moments.key_waits[i];
    SCOPED_TRACE("key wait " + std::to_string(i + 1) + " at " +
                 std::to_string(moment.time_us / 1000) + " ms");
    replay_until(moment.time_us);
    EXPECT_EQ(Differences(terminal, moment.frame, BlinkPhaseOn(moment.time_us)), "");
  }
  replay_until(moments.end.time_us);
  EXPECT_EQ(next_event, cast.events.size()) << "events after the show's end";
  // The last output is the last visible change; the show's final present may change nothing.
  const long long last_output_us = cast.Events("o").back().time_us;
  EXPECT_EQ(Differences(terminal, moments.end.frame, BlinkPhaseOn(last_output_us)), "");
}

TEST(RecordedCastReplayed, AsciinemaCatPrintsExactlyTheOutputEvents) {
  // asciinema cat needs a terminal of its own; script(1) gives it one and passes its output on.
  if (std::system("command -v asciinema >/dev/null 2>&1 && command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "asciinema or script is not installed";
  RecordOptions options;
  options.key_delay = std::chrono::milliseconds(kKeyDelayMs);
  const std::string text = RecordShow(options).cast;
  const Cast cast = ReadCast(text);
  std::string expected;
  for (const CastEvent& event : cast.Events("o")) expected += event.data;

  TempFolder folder;
  ASSERT_EQ(WriteFileWhole(folder / "show.cast", text), "");
  const std::string command = "script -qec 'asciinema cat " + (folder / "show.cast") +
                              "' /dev/null </dev/null >" + (folder / "out") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream file(folder / "out", std::ios::binary);
  std::stringstream printed;
  printed << file.rdbuf();
  EXPECT_EQ(printed.str().size(), expected.size());
  EXPECT_TRUE(printed.str() == expected) << "asciinema printed something else";
}

}  // namespace
}  // namespace ansicomic::testing
