// The story's captions as ansicomic-record --captions writes them: WebVTT read back by a parser
// of our own that holds it to the format's timing lines and cue order, and by FFmpeg's WebVTT
// reader; their words against the show's lines, their times against the show's timeline.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/caption_lines.h"
#include "record/caption_samples.h"
#include "record/mp4_subtitle_flags.h"
#include "record/recorder.h"
#include "record/scene_window.h"
#include "record/webvtt.h"
#include "show/pages.h"
#include "show_timeline.h"
#include "temp_folder.h"
#include "tool_run.h"

namespace ansicomic::testing {
namespace {

// The caught streams go to a temporary folder of their own, apart from the test's folder, so that
// a test listing its folder sees what the tool wrote there and not this helper's files. Arguments
// are quoted one by one, which keeps a path or an empty string a single argument.
ToolRun RunTool(const std::vector<std::string>& arguments) {
  TempFolder streams;
  std::string command = "exec " + Quoted(ANSICOMIC_RECORD_TOOL);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  return RunCaught(command + CaughtStreams(streams), streams);
}

// Serves both for cues parsed from WebVTT and for samples read out of an MP4, where the settings
// stay empty. The defaulted comparison takes in the settings too, so a test that cares about times
// and words alone must clear them first.
struct VttCue {
  long long start_ms = 0, end_ms = 0;
  std::string payload;
  std::string settings;  // after the timing, such as "line:3"; empty for none
  bool operator==(const VttCue&) const = default;
};

// A fault in the layout ends the parse, leaving the cues found before it; a fault in the times is
// noted and the parse goes on, so a later fault replaces the text of an earlier one.
struct Vtt {
  std::string problem;  // empty for a file that keeps the rules
  std::vector<VttCue> cues;
};

// Needs a time that IsVttTime accepts, as nothing is checked here. Searching for the colons from
// the right lets the hours have more than two digits. "01:02:03.004" gives 3600000 + 120000 + 3000
// + 4 = 3723004.
long long VttMs(const std::string& time) {
  const std::size_t colon = time.rfind(':');
  const std::size_t before = time.rfind(':', colon - 1);
  return std::stoll(time.substr(0, before)) * 3600000 +
         std::stoll(time.substr(before + 1, colon - before - 1)) * 60000 +
         std::stoll(time.substr(colon + 1, 2)) * 1000 + std::stoll(time.substr(colon + 4));
}

// A WebVTT time, hours of two or more digits: "00:01:02.345".
bool IsVttTime(std::string_view time) {
  // The first colon ends the hours, and exactly ten characters, ":MM:SS.mmm", must follow from
  // there: "00:01:02.345" has its colon at 2 and a size of 12. This check comes first because the
  // fixed offsets below rely on it to stay inside the text.
  const std::size_t colon = time.find(':');
  if (colon == std::string_view::npos || colon < 2 || time.size() != colon + 10) return false;
  const auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
      if (time[i] < '0' || time[i] > '9') return false;
    return true;
  };
  // A first digit of at most 5 keeps minutes and seconds below 60, so "00:60:00.000" is refused
  // although it consists of digits in the right places.
  return digits(0, colon) && digits(colon + 1, 2) && time[colon + 1] <= '5' &&
         time[colon + 3] == ':' && digits(colon + 4, 2) && time[colon + 4] <= '5' &&
         time[colon + 6] == '.' && digits(colon + 7, 3);
}

// Still text as it stood in the file; ParseVtt turns the times into milliseconds once VttTiming
// has accepted them.
struct VttTimingLine {
  std::string start, end;
  std::string settings;  // "line:N", or empty
};

// A cue's timing line, "START --> END" with a line setting (a whole number of lines from the
// top) or none, or nothing.
std::optional<VttTimingLine> VttTiming(const std::string& line) {
  const std::size_t arrow = line.find(" --> ");
  if (arrow == std::string::npos) return std::nullopt;
  // The arrow with its two blanks is five characters long. At this point the end still carries
  // whatever follows the time, such as "00:00:02.000 line:3"; the first blank in it, here at 12,
  // then parts the setting from the time.
  VttTimingLine timing{line.substr(0, arrow), line.substr(arrow + 5), ""};
  const std::size_t blank = timing.end.find(' ');
  if (blank != std::string::npos) {
    timing.settings = timing.end.substr(blank + 1);
    timing.end.resize(blank);
    const std::string_view number = std::string_view(timing.settings).substr(5);
    // Digits alone may follow the colon, so a negative line, a percentage or a second setting
    // after another blank makes the whole timing line invalid. The tests depend on this when they
    // pass the number to std::stoi.
    if (!timing.settings.starts_with("line:") || number.empty() ||
        number.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
  }
  // Checked after the setting has been cut off, since IsVttTime demands an exact length and would
  // refuse an end time with anything behind it.
  if (!IsVttTime(timing.start) || !IsVttTime(timing.end)) return std::nullopt;
  return timing;
}

// The file as WebVTT: the signature line, then cues apart by blank lines, each a timing line and
// its text; every cue starting no earlier than the one before and ending after it starts.
Vtt ParseVtt(const std::string& text) {
  Vtt vtt;
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Splits at line ends and insists on one after the last line too, so a file that stops in the
  // middle of a line is reported instead of being read as if it were complete.
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      vtt.problem = "the last line has no line end";
      return vtt;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  if (lines.empty() || lines[0] != "WEBVTT") {
    vtt.problem = "no WEBVTT line first";
    return vtt;
  }
  // A cue takes exactly three lines: a blank, the timing and one line of text. The walk starts at
  // 1, the blank after the signature. A second line of text, or a blank line at the end of the
  // file, lands where a cue should start and is reported.
  for (std::size_t i = 1; i < lines.size(); i += 3) {
    // With fewer than three lines left the timing is empty, and the condition below then stops
    // before it reads the text line, which would be past the end.
    const auto timing = i + 2 < lines.size() ? VttTiming(lines[i + 1]) : std::nullopt;
    if (!lines[i].empty() || !timing || lines[i + 2].empty()) {
      vtt.problem = "line " + std::to_string(i + 1) + " does not start a cue";
      return vtt;
    }
    const VttCue cue{VttMs(timing->start), VttMs(timing->end), lines[i + 2], timing->settings};
    // Equal times count as a fault here, because such a cue would never be seen. Two cues may
    // start at the same moment, though: the next check refuses only a start that goes back.
    if (cue.end_ms <= cue.start_ms) vtt.problem = "a cue ends before it starts: " + lines[i + 1];
    if (!vtt.cues.empty() && cue.start_ms < vtt.cues.back().start_ms)
      vtt.problem = "a cue starts before the one before it: " + lines[i + 1];
    vtt.cues.push_back(cue);
  }
  return vtt;
}

// The cues as FFmpeg's WebVTT reader finds them.
std::vector<VttCue> ReadWithFfmpeg(const std::string& path) {
  std::vector<VttCue> cues;
  AVFormatContext* format = nullptr;
  // A file that FFmpeg cannot open gives no cues, which then differ from those of our own parser
  // wherever that found some.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return cues;
  EXPECT_STREQ(format->iformat->name, "webvtt");
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) >= 0) {
    const AVRational base = format->streams[packet->stream_index]->time_base;
    const AVRational ms{1, 1000};
    // Packet times count in the stream's own time base, so start and duration are rescaled to
    // milliseconds before they can be compared with the times in the file.
    const long long start = av_rescale_q(packet->pts, base, ms);
    std::size_t settings_size = 0;
    // The cue's settings travel beside the packet's text as side data with a size of its own. No
    // side data becomes an empty string, the same value VttCue has for a timing line without
    // settings, so both readers' cues compare equal.
    const std::uint8_t* settings =
        av_packet_get_side_data(packet, AV_PKT_DATA_WEBVTT_SETTINGS, &settings_size);
    cues.push_back({start, start + av_rescale_q(packet->duration, base, ms),
                    std::string(reinterpret_cast<const char*>(packet->data),
                                static_cast<std::size_t>(packet->size)),
                    settings == nullptr
                        ? std::string()
                        : std::string(reinterpret_cast<const char*>(settings), settings_size)});
    // Releases the packet's data before the next read. The text and settings were copied into
    // strings above, so the cues do not point into it.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return cues;
}

// Strips blanks only, not tabs or line ends. A text of nothing but blanks returns early, since
// there is no first character to cut from. "  Al  " has its first letter at 2 and its last at 3,
// which gives a length of 2.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The cue each typed line of the show should have, by the lines' layout: dialogue (a speaker in
// columns 1-8 and a colon in column 9, or a continuation of ten blanks) as a voice, the rest
// plain. The tally's rows are laid out like dialogue but are no speech.
std::vector<std::string> ExpectedLineCues() {
  FillPages();
  std::vector<std::string> cues;
  // The story's last seven lines are the tally: its heading, a rule that gets no cue, and five
  // rows. Adding or removing a row means changing this number, or rows would be taken for
  // dialogue.
  const std::size_t tally_heading = StoryLines.size() - 7;
  std::string speaker;
  for (std::size_t i = 0; i < StoryLines.size(); ++i) {
    const std::string_view line = StoryLines[i].view();
    if (i == tally_heading + 1) continue;  // the rule
    // Column 9 is index 8. Asking for more than nine characters makes that index valid and leaves
    // something after the colon for the words.
    const bool laid_out_as_dialogue = line.size() > 9 && line[8] == ':';
    if (i > tally_heading) {
      cues.push_back(Trimmed(line.substr(0, 8)) + ": " + Trimmed(line.substr(9)));
    } else if (laid_out_as_dialogue) {
      // Remembered beyond this line, because a continuation carries no name and takes the speaker
      // of the last dialogue line before it.
      speaker = Trimmed(line.substr(0, 8));
      cues.push_back("<v " + speaker + ">" + Trimmed(line.substr(9)));
    } else if (line.starts_with("          ")) {
      cues.push_back("<v " + speaker + ">" + Trimmed(line));
    } else {
      cues.push_back(Trimmed(line));
    }
  }
  return cues;
}

bool IsMarker(const VttCue& cue) { return cue.payload == "[pause]" || cue.payload == "[boom]"; }

TEST(RecordedCaptions, AreWebVttThatFfmpegReadsCueForCueWithTheShowsLinesInOrder) {
  TempFolder folder;
  const ToolRun run = RunTool({"--captions", folder / "show.vtt"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Nothing but the captions may be left behind, so a working file that the tool forgot in the
  // folder would fail here.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"show.vtt"});
  const Vtt vtt = ParseVtt(ReadFile(folder / "show.vtt"));
  ASSERT_EQ(vtt.problem, "");
  // Two independent readers must agree on times, text and line settings, so a slip in our own
  // parser cannot hide one in the writer.
  EXPECT_TRUE(ReadWithFfmpeg(folder / "show.vtt") == vtt.cues);

  const Timeline timeline = ExpectedTimeline(1500);
  const std::vector<std::string> lines = ExpectedLineCues();
  // The five title captions, then the story's lines with its pauses and booms.
  ASSERT_GT(vtt.cues.size(), 5 + lines.size());
  std::vector<std::string> typed;
  int pauses = 0, booms = 0;
  // Starts after the title captions. Pauses and booms are counted and kept out of the typed lines,
  // as they come between the lines without being among those that ExpectedLineCues gives.
  for (std::size_t i = 5; i < vtt.cues.size(); ++i) {
    const VttCue& cue = vtt.cues[i];
    EXPECT_LE(cue.end_ms, timeline.total_ms);
    if (cue.payload == "[pause]") ++pauses;
    if (cue.payload == "[boom]") ++booms;
    if (!IsMarker(cue)) typed.push_back(cue.payload);
  }
  EXPECT_EQ(typed, lines);
  EXPECT_EQ(pauses, 6);
  EXPECT_EQ(booms, 3);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_FALSE(IsMarker(vtt.cues[i]));
    EXPECT_LE(vtt.cues[i].end_ms, timeline.scene_starts_ms[0]) << "a title caption in the story";
  }
  // The first line's first character comes when the first picture has faded in.
  EXPECT_EQ(vtt.cues[5].start_ms, timeline.scene_starts_ms[0] + 2 * 1010);

  // Lines on the screen together stand in a player as on the screen: each typed line below the
  // ones typed before it, the pause prompt above them all, as it stands in the top row.
  for (std::size_t i = 0; i < vtt.cues.size(); ++i) {
    // Looks at the cues that start before cue i leaves. ParseVtt has made sure that starts never
    // go back, so the first cue starting at or after that end rules out those behind it as well.
    for (std::size_t j = i + 1; j < vtt.cues.size() && vtt.cues[j].start_ms < vtt.cues[i].end_ms;
         ++j) {
      const VttCue &earlier = vtt.cues[i], &later = vtt.cues[j];
      SCOPED_TRACE(earlier.payload + " | " + later.payload);
      // Cues that share the screen must both name their line, or std::stoi below would have no
      // number to read. Lines count from the top, so a greater number stands lower.
      ASSERT_NE(earlier.settings, "");
      ASSERT_NE(later.settings, "");
      const int earlier_line = std::stoi(earlier.settings.substr(5));
      const int later_line = std::stoi(later.settings.substr(5));
      if (later.payload == "[pause]") {
        EXPECT_LT(later_line, earlier_line);
      } else if (earlier.payload != "[pause]") {
        EXPECT_GT(later_line, earlier_line);
      }
    }
  }
}

TEST(RecordedCaptions, OfOneSceneAreThoseOfItsTimeTimedFromItsStart) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"--captions", folder / "show.vtt"}).exit_code, 0);
  const ToolRun run = RunTool({"--scene", "2", "--captions", folder / "scene.vtt"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Vtt whole = ParseVtt(ReadFile(folder / "show.vtt"));
  const Vtt scene = ParseVtt(ReadFile(folder / "scene.vtt"));
  ASSERT_EQ(scene.problem, "");
  const Timeline timeline = ExpectedTimeline(1500);
  // The list counts from 0, so scene 2 runs from entry 1 up to entry 2, where scene 3 starts.
  const long long from = timeline.scene_starts_ms[1], to = timeline.scene_starts_ms[2];
  std::vector<VttCue> expected;
  // Keeps a cue that shows at some moment of the scene, cuts it to the scene and counts from the
  // scene's start. For a scene from 10000 to 20000, a cue from 9000 to 11500 becomes 0 to 1500,
  // and one that ends at exactly 10000 is left out.
  for (const VttCue& cue : whole.cues)
    if (cue.end_ms > from && cue.start_ms < to)
      expected.push_back(
          {std::max(cue.start_ms, from) - from, std::min(cue.end_ms, to) - from, cue.payload, ""});
  ASSERT_FALSE(expected.empty());
  // The lines on the picture are the scene's own: a cue cut at the scene's edge may stand with
  // fewer others.
  std::vector<VttCue> times_and_words = scene.cues;
  for (VttCue& cue : times_and_words) cue.settings.clear();
  EXPECT_EQ(times_and_words, expected);
  EXPECT_EQ(scene.cues.front().payload, ExpectedLineCues()[9]) << "scene 2's first line";
}

// What an MP4 says of its streams and holds in its subtitle track, read back through
// libavformat, as ffprobe reads it.
struct Mp4Captions {
  bool found = false;  // a subtitle stream
  std::string codec, language;
  // Both start at the value that the test refuses, so a stream that is never found cannot pass for
  // one with the right flag.
  bool subtitles_default = true, video_default = false;
  std::vector<VttCue> samples;  // those with text, their payload the text
};

Mp4Captions ReadMp4Captions(const std::string& path) {
  Mp4Captions read;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return read;
  avformat_find_stream_info(format, nullptr);
  int subtitles = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const bool by_default = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) read.video_default = by_default;
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) continue;
    subtitles = static_cast<int>(i);
    read.found = true;
    read.codec = avcodec_get_name(stream->codecpar->codec_id);
    if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "language", nullptr, 0))
      read.language = tag->value;
    read.subtitles_default = by_default;
  }
  AVPacket* packet = av_packet_alloc();
  // Without a subtitle stream no packet is read at all. Packets of the other streams come through
  // the same loop and are skipped by their index, but must still be released at its foot.
  while (subtitles >= 0 && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == subtitles && packet->size >= 2) {
      // A timed-text sample: the text's length in two bytes, the text, then any style boxes.
      const auto length = static_cast<std::size_t>(packet->data[0] << 8 | packet->data[1]);
      // A sample with a text length of 0 shows nothing and is left out, so the list holds captions
      // alone. The second half of the check keeps a wrong length from reading past the packet.
      if (length > 0 && length + 2 <= static_cast<std::size_t>(packet->size)) {
        const AVRational base = format->streams[subtitles]->time_base;
        const long long start = av_rescale_q(packet->pts, base, {1, 1000});
        read.samples.push_back(
            {start, start + av_rescale_q(packet->duration, base, {1, 1000}),
             std::string(reinterpret_cast<const char*>(packet->data) + 2, length), ""});
      }
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return read;
}

// A WebVTT cue's words as a line of plain text: "Speaker: words" for a voice.
std::string PlainLine(const std::string& payload) {
  // The name starts at index 3, after the opening of the voice tag, and runs to the closing
  // bracket. A voice of Al with the words Hi becomes "Al: Hi", the form that CaptionSamples gives
  // dialogue.
  if (!payload.starts_with("<v ")) return payload;
  const std::size_t close = payload.find('>');
  return payload.substr(3, close - 3) + ": " + payload.substr(close + 1);
}

TEST(RecordedCaptions, GoIntoTheVideoAsAnEnglishSubtitleTrackOffByDefaultACaptionAtATime) {
  for (const char* scene : {"", "3"}) {
    SCOPED_TRACE(*scene == 0 ? "the whole show" : "scene 3");
    TempFolder folder;
    std::vector<std::string> arguments = {"--captions", folder / "show.vtt", "--video",
                                          folder / "show.mp4"};
    if (*scene != 0) arguments.insert(arguments.end(), {"--scene", scene});
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Vtt vtt = ParseVtt(ReadFile(folder / "show.vtt"));
    ASSERT_EQ(vtt.problem, "");
    const Mp4Captions mp4 = ReadMp4Captions(folder / "show.mp4");
    ASSERT_TRUE(mp4.found) << "no subtitle stream";
    EXPECT_EQ(mp4.codec, "mov_text");
    EXPECT_EQ(mp4.language, "eng");
    EXPECT_FALSE(mp4.subtitles_default) << "captions shown unless turned off";
    EXPECT_TRUE(mp4.video_default);
    // A cue each, from its start until it leaves or the next one starts.
    ASSERT_EQ(mp4.samples.size(), vtt.cues.size());
    // The track shows a single caption at a time, so a cue that would stay on the screen ends
    // early when the next starts: one from 0 to 900 followed by one at 100 becomes 0 to 100. The
    // last cue keeps its own end.
    for (std::size_t i = 0; i < vtt.cues.size(); ++i) {
      SCOPED_TRACE(vtt.cues[i].payload);
      const long long end = i + 1 < vtt.cues.size()
                                ? std::min(vtt.cues[i].end_ms, vtt.cues[i + 1].start_ms)
                                : vtt.cues[i].end_ms;
      EXPECT_EQ(mp4.samples[i],
                (VttCue{vtt.cues[i].start_ms, end, PlainLine(vtt.cues[i].payload), ""}));
    }
  }
}

TEST(RecordedCaptions, AppearWithTheOtherFilesOfTheRunOrNotAtAll) {
  TempFolder folder;
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string named;  // the path the failure names
  };
  // The first two cases pair an output that could be written with one in a folder that does not
  // exist, in both orders, so the good file must not appear whichever is named first. The third
  // gives two outputs the same path.
  const Case cases[] = {
      {"a GIF that cannot be written",
       {"--captions", folder / "new.vtt", "--gif", folder / "missing/show.gif"},
       folder / "missing/show.gif"},
      {"captions that cannot be written",
       {"--gif", folder / "new.gif", "--captions", folder / "missing/show.vtt"},
       folder / "missing/show.vtt"},
      {"captions into the GIF's file",
       {"--gif", folder / "same", "--captions", folder / "same"},
       folder / "same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exit_code, 1);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the message begins with these words.
    EXPECT_EQ(run.err.rfind("ansicomic-record: cannot write " + c.named, 0), 0u) << run.err;
    // The cases share the folder, so a file left by one of them would also fail those that follow.
    EXPECT_TRUE(folder.Entries().empty());
  }
}

TEST(WebVtt, GivesVoicesAndPlainTextWithMarkupEscapedAndLeavesOutCuesNeverSeen) {
  // The times are chosen for the format: 3723004 ms is 1 h, 2 min, 3 s and 4 ms, and 360000000 ms
  // is 100 hours, which needs a third digit. The cue from 1500 to 1500 has no length and must not
  // be written. An arrow in the words must come out escaped, or it could be taken for a timing
  // line.
  const std::vector<StoryCue> cues = {
      {0, 1500, StoryEventKind::kTitle, "", "a title.."},
      {1500, 1500, StoryEventKind::kNarration, "", "never on the screen"},
      {1500, 3723004, StoryEventKind::kDialogue, "Al<b>", "Fish & <chips> --> now"},
      {2000, 2500, StoryEventKind::kPause, "", "[pause]"},
      {2600, 2700, StoryEventKind::kTallyRow, "kip", "4"},
      {2700, 360000000, StoryEventKind::kNarration, "", "a long wait"},
  };
  EXPECT_EQ(WebVtt(cues),
            "WEBVTT\n"
            "\n00:00:00.000 --> 00:00:01.500\na title..\n"
            "\n00:00:01.500 --> 01:02:03.004\n<v Al&lt;b&gt;>Fish &amp; &lt;chips&gt; --&gt; now\n"
            "\n00:00:02.000 --> 00:00:02.500\n[pause]\n"
            "\n00:00:02.600 --> 00:00:02.700\nkip: 4\n"
            "\n00:00:02.700 --> 100:00:00.000\na long wait\n");
  EXPECT_EQ(ParseVtt(WebVtt(cues)).problem, "");
}

TEST(CaptionLines, StackCaptionsShownTogetherInTheScreensOrderAsLowAsTheyFit) {
  const auto cue = [](long long start, long long end, int row, std::string text) {
    return StoryCue{start, end, StoryEventKind::kNarration, "", std::move(text), row};
  };
  // One character more than a line holds, so it needs a second one. The next text fills
  // kCaptionLines whole lines, which leaves no room for another caption in its group.
  const std::string wraps(kCaptionColumns + 1, 'w');  // two lines in a player
  const std::string tall(kCaptionColumns * kCaptionLines, 't');
  struct Case {
    const char* what;
    std::vector<StoryCue> cues;
    std::vector<int> lines;
  };
  const int bottom = kCaptionLines - 1;
  // Cues linked by overlaps form one group, stacked by row so that it ends on the bottom line. In
  // the case joined by a middle cue, "a" ends at 200 and "c" starts at 300, yet "b" from 100 to
  // 400 links them and all three are placed together. In the last case row 16 is used twice and
  // keeps the two lines of its taller text, so the group needs 1 + 2 + 1 lines and starts at
  // bottom - 3.
  const Case cases[] = {
      {"alone, one after another: where the player puts them",
       {cue(0, 100, 15, "a"), cue(100, 200, 15, "b"), cue(300, 400, 1, "c")},
       {kAutoCaptionLine, kAutoCaptionLine, kAutoCaptionLine}},
      {"together: row by row, the last on the bottom line",
       {cue(0, 900, 15, "a"), cue(100, 900, 16, "b"), cue(200, 900, 18, "c")},
       {bottom - 2, bottom - 1, bottom}},
      {"a line that wraps takes two",
       {cue(0, 900, 15, wraps), cue(100, 900, 16, "b")},
       {bottom - 2, bottom}},
      {"the pause prompt in the top row stands above the lines",
       {cue(0, 900, 15, "a"), cue(100, 900, 16, "b"), cue(500, 900, 1, "[pause]")},
       {bottom - 1, bottom, bottom - 2}},
      {"a group as tall as the lines that fit starts at the top",
       {cue(0, 900, 15, tall), cue(100, 900, 16, "b")},
       {0, kCaptionLines}},
      {"joined by a cue that overlaps both; one never seen takes no room",
       {cue(0, 200, 15, "a"), cue(100, 400, 16, "b"), cue(150, 150, 17, "never"),
        cue(300, 500, 17, "c"), cue(600, 700, 15, "next")},
       {bottom - 2, bottom - 1, kAutoCaptionLine, bottom, kAutoCaptionLine}},
      {"of no known row: where the player puts it, taking no room",
       {cue(0, 900, 0, "a"), cue(100, 900, 16, "b"), cue(200, 900, 17, "c")},
       {kAutoCaptionLine, bottom - 1, bottom}},
      {"a row typed over later keeps its lines",
       {cue(0, 900, 15, "a"), cue(100, 500, 16, wraps), cue(500, 900, 16, "b"),
        cue(600, 900, 17, "c")},
       {bottom - 3, bottom - 2, bottom - 2, bottom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CaptionLines(c.cues), c.lines);
  }
}

TEST(CaptionSamples, ShowOneCaptionAtATimeUntilItLeavesOrTheNextStarts) {
  const auto cue = [](long long start, long long end, std::string text) {
    return StoryCue{start, end, StoryEventKind::kNarration, "", std::move(text), 15};
  };
  const StoryCue spoken{300, 900, StoryEventKind::kDialogue, "Al", "Hi", 16};
  const std::vector<StoryCue> cues = {
      cue(0, 900, "first"),
      cue(100, 200, "gone before the next"),
      spoken,
      cue(400, 400, "never seen"),
      cue(500, 600, "together"),
      cue(500, 700, "at once"),
      cue(1000, 1100, "after a gap"),
  };
  // "first" would last until 900 but ends at 100, when the next cue starts, and does not come back
  // at 200, so nothing shows until 300. The cue of no length at 400 does not cut the dialogue
  // short; the pair starting at 500 does, joined into one sample that lasts until the later of
  // their ends, 700.
  EXPECT_EQ(CaptionSamples(cues), (std::vector<CaptionSample>{{0, 100, "first"},
                                                              {100, 200, "gone before the next"},
                                                              {300, 500, "Al: Hi"},
                                                              {500, 700, "together\nat once"},
                                                              {1000, 1100, "after a gap"}}));
}

TEST(CaptionSamples, AsAssTextHaveNoOverrideCodesOrLineBreaksButTheirOwn) {
  EXPECT_EQ(AssText("plain, words"), "plain, words");
  EXPECT_EQ(AssText("one\ntwo"), "one\\Ntwo");
  // Here the braces and backslashes are words of the caption, not codes. The expected text has
  // U+2060, a word joiner with no width, after the opening brace and after each backslash, so that
  // neither is followed directly by what would make it a code.
  EXPECT_EQ(AssText("{\\i1}a\\N"), "{\u2060\\\u2060i1}a\\\u2060N");
}

// A file of top-level boxes, each given as its type and content.
std::string Boxes(const std::vector<std::pair<std::string, std::string>>& boxes) {
  std::string out;
  for (const auto& [type, content] : boxes) {
    // A box's size counts its own header, four bytes of size and four of type, and is written with
    // the highest byte first: "ftyp" holding "isom" is 12 bytes long. Types must have four
    // characters for this sum to hold.
    const std::size_t size = 8 + content.size();
    out += {static_cast<char>(size >> 24), static_cast<char>(size >> 16 & 0xFF),
            static_cast<char>(size >> 8 & 0xFF), static_cast<char>(size & 0xFF)};
    out += type + content;
  }
  return out;
}

// A track with a tkhd (version 0, flags 3: enabled, in the movie) and a handler of `kind`.
std::string Track(const std::string& kind) {
  // The length is given because the text starts with zero bytes, where a plain C string would end.
  // The first byte is the version and the next three are the flags, so the 3 is their lowest byte.
  const std::string header = Boxes({{"tkhd", std::string("\0\0\0\3", 4) + std::string(80, '\0')}});
  const std::string handler =
      Boxes({{"hdlr", std::string(8, '\0') + kind + std::string(13, '\0')}});
  return Boxes({{"trak", header + Boxes({{"mdia", handler}})}});
}

TEST(SubtitleTracks, AreTurnedOffInAnMp4AndAFileThatIsNoneIsToldNotTouched) {
  TempFolder folder;
  const std::string tracks = Track("vide") + Track("sbtl") + Track("soun");
  const std::string movie = Boxes({{"ftyp", "isom"}, {"moov", tracks}, {"mdat", "xx"}});
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;  // what the reason starts with; empty for none
  };
  // The damaged files differ in where they break: the first 40 bytes end inside the movie box,
  // whose header promises more; a track claims 256 bytes within a movie box that holds 8; and a
  // size of 4 is less than a header needs.
  const Case cases[] = {
      {"an MP4", movie, ""},
      {"no movie box", Boxes({{"ftyp", "isom"}, {"mdat", "xx"}}), "it has no movie box"},
      {"nothing", "", "it has no movie box"},
      {"a movie box cut short", movie.substr(0, 40), "its movie box is cut short"},
      {"a track that claims more than the movie box",
       Boxes({{"moov", std::string("\0\0\1\0trak", 8)}}), "its movie box does not hold"},
      {"a box too small for its own header", std::string("\0\0\0\4moov", 8), "it has no movie box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder / "file.mp4";
    {
      // The inner block closes the stream, so the bytes are on disk before the function opens the
      // file. Opening it for writing also empties what the case before left at the same path.
      std::ofstream out(path, std::ios::binary);
      out << c.bytes;
    }
    const std::string problem = TurnOffSubtitleTracks(path);
    EXPECT_EQ(problem.substr(0, std::strlen(c.problem)), c.problem) << problem;
    // A file that is refused must keep its bytes exactly, so the expectation starts as a plain
    // copy and is changed for the good MP4 alone.
    std::string expected = c.bytes;
    if (*c.problem == 0) {
      // The subtitle track's enabled flag, and nothing else.
      const std::size_t tkhd = c.bytes.rfind("tkhd", c.bytes.find("sbtl"));
      ASSERT_NE(tkhd, std::string::npos);
      // The search back from the "sbtl" handler finds the header of that same track. From the
      // start of its type, four bytes of type, one of version and three of flags put the lowest
      // flag byte at 7. Going from 3 to 2 clears the enabled bit and leaves the one for being in
      // the movie.
      expected[tkhd + 7] = '\2';
    }
    EXPECT_EQ(ReadFile(path), expected);
  }
  EXPECT_NE(TurnOffSubtitleTracks(folder / "missing.mp4"), "");
}

// Keeps the captions and the end that a sink is given.
class CaptionLog final : public RecordingSink {
 public:
  void Captions(std::span<const StoryCue> given) override {
    // Copied, because a span does not own its cues and the test reads them after the call has
    // returned.
    cues.assign(given.begin(), given.end());
  }
  void End(PlatformTime at) override { end_ms = StoryMilliseconds(at); }
  std::vector<StoryCue> cues;
  // No real end is negative, so -1 tells that End has not been called yet.
  long long end_ms = -1;
};

TEST(SceneWindow, CutsTheCaptionsToItsSceneAndTellsTheEndAfterThem) {
  // Platform times are made from a thousand units to the millisecond here, while the cues' times
  // are plain milliseconds.
  const auto ms = [](long long count) { return PlatformTime(count * 1000); };
  const auto cue = [](long long start, long long end, const char* text) {
    return StoryCue{start, end, StoryEventKind::kNarration, "", text};
  };
  const std::vector<StoryCue> cues = {
      cue(500, 900, "before"),         cue(1500, 2300, "into the scene"),
      cue(2000, 2100, "at its start"), cue(2400, 2900, "inside"),
      cue(2800, 3500, "past its end"), cue(3000, 3100, "in the next scene"),
  };
  // Scene 2 is closed by the start of scene 3, and scene 3 by the end of the show, so both ways of
  // ending are covered. "past its end", from 2800 to 3500, belongs to both: it gives 800 to 1000
  // in scene 2 and 0 to 500 in scene 3.
  for (int scene : {2, 3}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    CaptionLog log;
    SceneWindow window(scene, log);
    window.SceneStarted(ms(1000), 1);
    window.SceneStarted(ms(2000), 2);
    window.SceneStarted(ms(3000), 3);
    window.Captions(cues);
    // Scene 3 has started by now, so the end of scene 2 is already known, yet it must be held back
    // until End: a sink gets the captions before it is told that the recording is over.
    EXPECT_EQ(log.end_ms, -1) << "the end before the captions";
    window.End(ms(4000));
    std::vector<std::string> seen;
    for (const StoryCue& c : log.cues)
      seen.push_back(c.text + " " + std::to_string(c.start_ms) + "-" + std::to_string(c.end_ms));
    if (scene == 2) {
      EXPECT_EQ(seen, (std::vector<std::string>{"into the scene 0-300", "at its start 0-100",
                                                "inside 400-900", "past its end 800-1000"}));
      EXPECT_EQ(log.end_ms, 1000);
    } else {
      EXPECT_EQ(seen, (std::vector<std::string>{"past its end 0-500", "in the next scene 0-100"}));
      EXPECT_EQ(log.end_ms, 1000);
    }
  }
}

}  // namespace
}  // namespace ansicomic::testing
