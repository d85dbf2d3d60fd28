// The recorded show: a valid asciicast whose events follow the show's own timeline, and the
// snapshots that become pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ansi/ansi.h"
#include "cast_reader.h"
#include "console/console.h"
#include "harness/page_drawing.h"
#include "pixels/rasteriser.h"
#include "platform/memory/memory_platform.h"
#include "png_reader.h"
#include "record/asciicast.h"
#include "record/pictures.h"
#include "record/recorder.h"
#include "record/scene_window.h"
#include "show/pages.h"
#include "show/present.h"
#include "show_timeline.h"
#include "temp_folder.h"
#include "vga/colour.h"
#include "video/dac.h"

namespace ansicomic::testing {
namespace {

// Drives the recorder inside the test process and checks what it returns: the asciicast text, the
// snapshots and the pictures written from them. Recorded() makes one recording per key delay,
// parses its text with ReadCast and keeps both for the tests that follow, which only read them.
// Event times are in microseconds while ExpectedTimeline counts milliseconds, so kUs joins the two
// wherever they are compared. SceneWindow and the JSON helpers are fed hand-made input instead,
// and the picture tests write into temporary folders.
constexpr long long kUs = 1000;  // microseconds per millisecond

struct RecordedShow {
  Recording recording;
  Cast cast;
};

// One recording per key delay, shared by the tests that only read it.
const RecordedShow& Recorded(long long key_delay_ms) {
  // Static, so a recording outlives the test that first asked for it. Inserting into a std::map
  // does not move its other entries, so references handed out earlier stay valid when a new delay
  // is added.
  static std::map<long long, RecordedShow> recorded;
  auto found = recorded.find(key_delay_ms);
  if (found == recorded.end()) {
    RecordOptions options;
    options.key_delay = std::chrono::milliseconds(key_delay_ms);
    // The cast starts empty and is filled on the next line, because it is parsed from the
    // recording that this line makes.
    RecordedShow show{RecordShow(options), {}};
    show.cast = ReadCast(show.recording.cast);
    found = recorded.emplace(key_delay_ms, std::move(show)).first;
  }
  return found->second;
}

// With 0 a key comes at the very moment its wait begins; 1500 is also what the tool uses when it
// gets no --key-delay.
const long long kKeyDelaysMs[] = {0, 250, 1500};

TEST(RecordedCast, HeaderGivesSizeTitleTerminalAndTheLastEventsTimeAsDuration) {
  for (long long key_delay_ms : kKeyDelaysMs) {
    SCOPED_TRACE("key delay " + std::to_string(key_delay_ms) + " ms");
    const RecordedShow& show = Recorded(key_delay_ms);
    // The assertions that end the test come before the reads that rely on them: header fields need
    // a parsed cast, and events.back() further down needs at least one event.
    ASSERT_TRUE(show.cast.valid);
    ASSERT_EQ(show.recording.exit_code, 0);
    const nlohmann::json& header = show.cast.header;
    // value() returns its second argument for a missing key, so an absent field fails as a plain
    // mismatch (0 is not 2) instead of throwing.
    EXPECT_EQ(header.value("version", 0), 2);
    EXPECT_EQ(header.value("width", 0), 80);
    EXPECT_EQ(header.value("height", 0), 25);
    EXPECT_EQ(header.value("title", ""), "ansicomic");
    // The header is const, and operator[] on a const JSON object must not be given a missing key,
    // so contains() has to be asked first.
    ASSERT_TRUE(header.contains("env") && header["env"].is_object());
    EXPECT_EQ(header["env"].value("TERM", ""), "xterm-256color");
    ASSERT_TRUE(header.contains("duration") && header["duration"].is_number());
    ASSERT_FALSE(show.cast.events.empty());
    EXPECT_EQ(ToMicroseconds(header["duration"].get<double>()), show.cast.events.back().time_us);
    // Only an upper bound: the last event may come before the show's full length has passed.
    EXPECT_LE(show.cast.events.back().time_us, ExpectedTimeline(key_delay_ms).total_ms * kUs);
  }
}

bool AllDigits(std::string_view text) {
  // all_of is true for an empty range, so the empty text is refused on its own; otherwise
  // "[.500000" would pass as a time.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// [S.UUUUUU, "X", "TEXT"], X one of o, i, m; the JSON parser checks the rest.
bool LooksLikeAnEvent(std::string_view line) {
  // Both searches take the first match, which lies in the time field even if the event's text
  // holds the same characters. In [1.500000, "o", "x"] the point is at 2 and the comma at 9, that
  // is 2 + 7: the point itself and six decimals.
  const std::size_t point = line.find('.');
  const std::size_t after_time = line.find(", \"");
  // The order matters: the bracket at index 0 puts any point at 1 or later, and npos is ruled out
  // before either is used in a substr.
  if (!line.starts_with('[') || !line.ends_with("\"]") || point == std::string_view::npos ||
      after_time != point + 7 || !AllDigits(line.substr(1, point - 1)) ||
      !AllDigits(line.substr(point + 1, 6)))
    return false;
  const std::string_view code = line.substr(after_time, 8);  // , "o", "
  // substr cuts a short tail without complaint, so the length is checked before code[3], the
  // event's letter, is read.
  return code.size() == 8 && std::string_view("oim").find(code[3]) != std::string_view::npos &&
         code.substr(4) == "\", \"" && code.substr(0, 3) == ", \"";
}

TEST(RecordedCast, EveryLineIsOneEventWithSixDecimalsInTimeOrder) {
  const RecordedShow& show = Recorded(1500);
  ASSERT_TRUE(show.cast.valid);
  std::istringstream lines(show.recording.cast);
  std::string line;
  std::getline(lines, line);  // the header
  int checked = 0;
  while (std::getline(lines, line)) {
    ASSERT_TRUE(LooksLikeAnEvent(line)) << line.substr(0, 80);
    ++checked;
  }
  // Ties the line count to what ReadCast found, so a line that either of them skipped shows up as
  // a difference.
  EXPECT_EQ(checked, static_cast<int>(show.cast.events.size()));
  // getline returns the last line with or without its line end, so the loop above could not notice
  // a missing one.
  EXPECT_EQ(show.recording.cast.back(), '\n');
  long long previous_us = 0;
  for (const CastEvent& event : show.cast.events) {
    // Equal times are allowed, as several events may fall on the same microsecond; only a step
    // back is an error.
    EXPECT_GE(event.time_us, previous_us);
    previous_us = event.time_us;
    if (event.code == "o") {
      EXPECT_FALSE(event.data.empty()) << "an empty output event";
    }
  }
}

TEST(RecordedCast, EachKeyIsPressedTheKeyDelayAfterAKeyWaitBegins) {
  for (long long key_delay_ms : kKeyDelaysMs) {
    SCOPED_TRACE("key delay " + std::to_string(key_delay_ms) + " ms");
    const Timeline expected = ExpectedTimeline(key_delay_ms);
    const std::vector<CastEvent> keys = Recorded(key_delay_ms).cast.Events("i");
    // The loop indexes both lists by i, so unequal lengths have to end the test here.
    ASSERT_EQ(keys.size(), expected.key_waits_ms.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The timeline was itself built for this delay, so only the current wait's own delay is
      // added: a wait at 2000 ms with a delay of 250 puts the key at 2250000 us.
      EXPECT_EQ(keys[i].time_us, (expected.key_waits_ms[i] + key_delay_ms) * kUs) << "key " << i;
      EXPECT_EQ(keys[i].data, " ");
    }
  }
}

TEST(RecordedCast, MarksTheStartOfEachOfTheFourScenes) {
  for (long long key_delay_ms : kKeyDelaysMs) {
    SCOPED_TRACE("key delay " + std::to_string(key_delay_ms) + " ms");
    const Timeline expected = ExpectedTimeline(key_delay_ms);
    const std::vector<CastEvent> markers = Recorded(key_delay_ms).cast.Events("m");
    ASSERT_EQ(markers.size(), 4u);
    ASSERT_EQ(expected.scene_starts_ms.size(), 4u);
    for (std::size_t i = 0; i < markers.size(); ++i) {
      // Scenes count from 1 and the list from 0, so markers[0] reads "scene 1".
      EXPECT_EQ(markers[i].data, "scene " + std::to_string(i + 1));
      EXPECT_EQ(markers[i].time_us, expected.scene_starts_ms[i] * kUs) << markers[i].data;
    }
  }
}

// What a sink hears, as text: one line per event with its time in milliseconds.
class EventLog final : public RecordingSink {
 public:
  void KeyPressed(PlatformTime at) override { Add(at, "key"); }
  void Sound(PlatformTime at, std::uint16_t freq_hz) override {
    Add(at, "sound " + std::to_string(freq_hz));
  }
  void SceneStarted(PlatformTime at, int scene) override {
    Add(at, "scene " + std::to_string(scene));
  }
  void End(PlatformTime at) override { Add(at, "end"); }
  std::string text;

 private:
  void Add(PlatformTime at, const std::string& what) {
    // Whole-number division drops any part of a millisecond; the test below passes whole
    // milliseconds, so nothing is lost there.
    text += std::to_string(at.count() / kUs) + " " + what + "\n";
  }
};

TEST(SceneWindow, PassesOnOnlyItsScenesEventsTimedFromItsStartWithTheToneSoundingAtIt) {
  const auto ms = [](long long count) { return PlatformTime(count * kUs); };
  EventLog log;
  SceneWindow window(2, log);
  window.SceneStarted(ms(1000), 1);
  window.Sound(ms(1500), 440);  // still sounding when scene 2 starts
  window.KeyPressed(ms(1800));
  window.SceneStarted(ms(2000), 2);
  window.Sound(ms(2300), 0);
  window.KeyPressed(ms(2600));
  window.Sound(ms(2700), 880);
  // The next scene's start closes the window: the log gets its end at 3000 - 2000 = 1000 ms, and
  // the sound, key and end that follow must add nothing, not even a second end.
  window.SceneStarted(ms(3000), 3);
  window.Sound(ms(3100), 0);
  window.KeyPressed(ms(3200));
  window.End(ms(4000));
  // The tone begun at 1500 in scene 1 is repeated at time 0, right after the scene's own start, or
  // a listener would miss it until the change at 300. The key at 1800 leaves no trace.
  EXPECT_EQ(log.text,
            "0 scene 2\n"
            "0 sound 440\n"
            "300 sound 0\n"
            "600 key\n"
            "700 sound 880\n"
            "1000 end\n");
  EXPECT_TRUE(window.Seen());
}

TEST(JsonString, EscapesWhatJsonNeedsAndPassesUtf8Through) {
  struct Case {
    const char* what;
    std::string_view text;
    std::string_view json;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"plain text", "pause", R"("pause")"},
      {"ESC", "\x1b[0m", R"("\u001b[0m")"},
      {"NUL and the other C0 bytes", "\x00\x01\x1f"sv, R"("\u0000\u0001\u001f")"},
      {"line ends and tabs", "\r\n\t", R"("\u000d\u000a\u0009")"},
      {"quote and backslash", "\"\\", R"("\"\\")"},
      {"UTF-8 of code page 437 glyphs", "\u2591\u266b\u00e9", "\"\u2591\u266b\u00e9\""},
      {"DEL", "\x7f", "\"\x7f\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string json;
    AppendJsonString(json, c.text);
    EXPECT_EQ(json, c.json);
    // Parsing the result back shows that it is valid JSON for the same bytes, whichever form of
    // escape the table expects.
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), c.text);
  }
}

TEST(JsonTime, SecondsWithSixDecimals) {
  // The second case needs leading zeros after the point and the third needs its trailing zeros
  // kept; the last has digits on both sides.
  const std::pair<long long, std::string_view> cases[] = {
      {0, "0.000000"}, {1, "0.000001"}, {22711000, "22.711000"}, {123456789, "123.456789"}};
  for (const auto& [us, text] : cases) {
    std::string out;
    AppendSeconds(out, PlatformTime(us));
    EXPECT_EQ(out, text);
  }
}

TEST(RecordedSnapshots, TitlePagesThenEveryKeyWaitInShowOrder) {
  const long long key_delay_ms = 1500;
  const Recording& recording = Recorded(key_delay_ms).recording;
  const std::vector<std::string> expected_names = {
      "01-logo-page.png",       "02-title-card-1.png",    "03-title-card-2.png",
      "04-title-card-3.png",    "05-title-card-4.png",    "06-scene-1-pause-1.png",
      "07-scene-1-pause-2.png", "08-scene-2-pause-1.png", "09-scene-3-pause-1.png",
      "10-scene-4-pause-1.png", "11-final-page.png",      "12-tally.png"};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < recording.snapshots.size(); ++i)
    names.push_back(PictureFileName(i, recording.snapshots[i]));
  // Ends the test on a mismatch, because the loop below reads snapshots from index 5 on and relies
  // on their order.
  ASSERT_EQ(names, expected_names);
  const Timeline expected = ExpectedTimeline(key_delay_ms);
  // Five title pages come first, so key wait 0 is snapshot 5, "06-scene-1-pause-1.png". Its time
  // is when the wait begins, with no key delay added.
  for (std::size_t i = 0; i < expected.key_waits_ms.size(); ++i)
    EXPECT_EQ(recording.snapshots[5 + i].at.count(), expected.key_waits_ms[i] * kUs)
        << names[5 + i];
}

// The title sequence's pages drawn one after another on a fresh console, as the show draws them.
std::vector<Frame> DrawTitlePages() { return DrawScreenPages(kTitlePages); }

TEST(RecordedSnapshots, TitlePagesAreTakenFullyFadedIn) {
  const Recording& recording = Recorded(1500).recording;
  const std::vector<Frame> pages = DrawTitlePages();
  ASSERT_EQ(pages.size(), 5u);
  ASSERT_GE(recording.snapshots.size(), 5u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(recording.snapshots[i].name);
    // Compared inside EXPECT_TRUE so that a failure does not print every cell of two screens.
    EXPECT_TRUE(recording.snapshots[i].frame.cells == pages[i].cells);
    // A fade shows in the palette, not in the cells, so a snapshot taken midway would match above
    // and differ here.
    EXPECT_EQ(recording.snapshots[i].frame.dac, VgaTextPalette());
  }
}

TEST(RecordedPictures, EverySnapshotIsWrittenAndRawOnesDecodeToTheRasterisersPixels) {
  const Recording& recording = Recorded(1500).recording;
  TempFolder folder;
  // WritePictures returns its error message, and an empty one means that it succeeded.
  ASSERT_EQ(WritePictures(recording.snapshots, folder.Path(), PictureAspect::kRaw), "");
  std::vector<std::string> expected_files;
  for (std::size_t i = 0; i < recording.snapshots.size(); ++i)
    expected_files.push_back(PictureFileName(i, recording.snapshots[i]));
  EXPECT_EQ(folder.Entries(), expected_files);  // nothing else is left behind
  for (std::size_t i : {std::size_t{0}, recording.snapshots.size() - 2}) {  // logo, final page
    const Snapshot& snapshot = recording.snapshots[i];
    SCOPED_TRACE(snapshot.name);
    std::vector<std::uint32_t> pixels(kPicturePixels);
    // Blink and cursor depend on the time, so the expected pixels are drawn for the snapshot's own
    // moment; another one could hide blinking text that the picture shows.
    RasteriseFrame(snapshot.frame, BlinkPhaseOn(snapshot.at.count()),
                   CursorPhaseOn(snapshot.at.count()), pixels);
    EXPECT_TRUE(ReadPng(folder / PictureFileName(i, snapshot)) == pixels);
  }
}

TEST(RecordedPictures, AFolderThatCannotTakeThemNamesTheFirstFileAndLeavesNoneBehind) {
  const Recording& recording = Recorded(1500).recording;
  TempFolder folder;
  const std::string missing = folder / "missing";
  // WritePictures does not make the folder itself. The message names the picture that was wanted,
  // then the step that failed, which is the temporary file made beside it.
  EXPECT_EQ(WritePictures(recording.snapshots, missing),
            "cannot write " + missing + "/" + PictureFileName(0, recording.snapshots[0]) +
                ": making a temporary file in " + missing + ": No such file or directory");
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace ansicomic::testing
