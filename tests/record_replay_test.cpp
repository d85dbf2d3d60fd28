// The recording played back: its output events fed to a real terminal emulator (libvterm, 80x25)
// show, at every key wait and at the end, the memory display's screen cell by cell with its
// colours; and asciinema itself reads the file and prints exactly those bytes.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "cast_reader.h"
#include "platform/memory/memory_platform.h"
#include "show/autopilot.h"
#include "show/record/output_file.h"
#include "show/record/recorder.h"
#include "show/script.h"
#include "temp_folder.h"
#include "video/colour.h"
#include "video/cp437.h"
#include "video/dac.h"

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

// An 80x25 libvterm screen that the output events are written into.
class Terminal {
 public:
  Terminal() : vterm_(vterm_new(kScreenRows, kScreenColumns), vterm_free) {
    vterm_set_utf8(vterm_.get(), 1);
    screen_ = vterm_obtain_screen(vterm_.get());
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
          static_cast<Terminal*>(user)->cursor_visible_ = value->boolean != 0;
        return 1;
      };
      return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }

  void Write(const std::string& bytes) {
    vterm_input_write(vterm_.get(), bytes.data(), bytes.size());
  }

  // Compares every cell with what the frame shows; a report of the first differences.
  std::string Differences(const Frame& frame, bool blink_phase_on) const {
    std::ostringstream report;
    int differences = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const std::string difference = CellDifference(frame, column, row, blink_phase_on);
        if (difference.empty()) continue;
        if (++differences <= 5)
          report << "cell " << column << "," << row << ": " << difference << "\n";
      }
    }
    if (differences > 5) report << "... " << differences << " cells differ\n";
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_.get()), &cursor);
    if (cursor_visible_ != frame.cursor_shape.Visible())
      report << "cursor visible " << cursor_visible_ << ", wanted " << frame.cursor_shape.Visible()
             << "\n";
    else if (cursor_visible_ &&
             (cursor.row + 1 != frame.cursor_row || cursor.col + 1 != frame.cursor_column))
      report << "cursor at " << cursor.col + 1 << "," << cursor.row + 1 << ", wanted "
             << frame.cursor_column << "," << frame.cursor_row << "\n";
    return report.str();
  }

 private:
  Rgb8 ToRgb(VTermColor colour) const {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  }

  static std::string Describe(Rgb8 colour) {
    std::ostringstream text;
    text << int{colour.red} << "/" << int{colour.green} << "/" << int{colour.blue};
    return text.str();
  }

  std::string CellDifference(const Frame& frame, int column, int row, bool blink_phase_on) const {
    const Cell cell = frame.At(column, row);
    const CellColours wanted = ComposeCell(cell, frame.dac, blink_phase_on);
    VTermScreenCell shown{};
    vterm_screen_get_cell(screen_, {row - 1, column - 1}, &shown);
    Rgb8 foreground = ToRgb(shown.fg);
    Rgb8 background = ToRgb(shown.bg);
    if (shown.attrs.reverse) std::swap(foreground, background);
    const char32_t glyph = wanted.glyph_visible ? Cp437ToUnicode(cell.ch) : U' ';
    const bool blank = glyph == U' ' || glyph == 0;
    const char32_t shown_glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
    std::ostringstream difference;
    if (background != wanted.background)
      difference << "background " << Describe(background) << " for "
                 << Describe(wanted.background) << "; ";
    if (blank ? shown_glyph != U' ' : shown_glyph != glyph)
      difference << "glyph U+" << std::hex << std::uint32_t{shown_glyph} << " for U+"
                 << std::uint32_t{glyph} << std::dec << "; ";
    if (!blank && foreground != wanted.foreground)
      difference << "foreground " << Describe(foreground) << " for "
                 << Describe(wanted.foreground) << "; ";
    return difference.str();
  }

  std::unique_ptr<VTerm, decltype(&vterm_free)> vterm_;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
};

TEST(RecordedCastReplayed, ShowsTheMemoryDisplayAtEveryKeyWaitAndAtTheEnd) {
  const ShowMoments moments = PlayAndWatch();
  const Cast& cast = RecordedCast();
  ASSERT_TRUE(cast.valid);
  ASSERT_EQ(moments.key_waits.size(), 7u);
  Terminal terminal;
  std::size_t next_event = 0;
  auto replay_until = [&](long long time_us) {
    for (; next_event < cast.events.size() && cast.events[next_event].time_us <= time_us;
         ++next_event)
      if (cast.events[next_event].code == "o") terminal.Write(cast.events[next_event].data);
  };
  for (std::size_t i = 0; i < moments.key_waits.size(); ++i) {
    const Moment& moment = moments.key_waits[i];
    SCOPED_TRACE("key wait " + std::to_string(i + 1) + " at " +
                 std::to_string(moment.time_us / 1000) + " ms");
    replay_until(moment.time_us);
    EXPECT_EQ(terminal.Differences(moment.frame, BlinkPhaseOn(moment.time_us)), "");
  }
  replay_until(moments.end.time_us);
  EXPECT_EQ(next_event, cast.events.size()) << "events after the show's end";
  // The last output is the last visible change; the show's final present may change nothing.
  const long long last_output_us = cast.Events("o").back().time_us;
  EXPECT_EQ(terminal.Differences(moments.end.frame, BlinkPhaseOn(last_output_us)), "");
}

TEST(RecordedCastReplayed, AsciinemaCatPrintsExactlyTheOutputEvents) {
  // asciinema cat needs a terminal of its own; script(1) gives it one and passes its output on.
  if (std::system("command -v asciinema >/dev/null 2>&1 && command -v script >/dev/null 2>&1") !=
      0)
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
