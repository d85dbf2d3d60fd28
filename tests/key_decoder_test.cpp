// The key decoder, as a table: the bytes a terminal sends, in the reads they arrive in, and the
// keys the console gets.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ansicomic {
namespace {

// What the decoder gave, in order: input for the console, or a suspend request.
struct KeyEvent {
  InputEvent input;
  bool suspend = false;
  friend bool operator==(KeyEvent, KeyEvent) = default;
};

KeyEvent K(std::uint8_t code) { return {InputEvent::Key(code)}; }
KeyEvent X(std::uint8_t scan_code) { return {InputEvent::ExtendedKey(scan_code)}; }
const KeyEvent kBreak{InputEvent::Break()};
const KeyEvent kSuspend{{}, true};
const KeyEvent kUnknown = X(Code(ScanCode::kUnknown));

class Recorder final : public KeyEventSink {
 public:
  void OnInput(InputEvent input) override { events.push_back({input}); }
  void OnSuspend() override { events.push_back(kSuspend); }
  void OnReply(const TerminalReply& reply) override {
    replies.push_back(std::string(1, reply.introducer) + std::string(reply.body) +
                      (reply.whole ? "" : "..."));
  }
  std::vector<KeyEvent> events;
  std::vector<std::string> replies;
};

std::string Describe(const std::vector<KeyEvent>& events) {
  std::string text;
  for (const KeyEvent& event : events) {
    static constexpr const char* kKindNames[] = {"key", "ext", "break"};
    text += event.suspend ? std::string("suspend")
                          : std::string(kKindNames[static_cast<int>(event.input.kind)]) + ":" +
                                std::to_string(event.input.code);
    text += " ";
  }
  return text;
}

struct Case {
  const char* name;
  std::vector<std::string_view> reads;  // each fed at once; the timeout comes after the last
  bool timeout;                         // no more bytes for longer than the sequence timeout
  std::vector<KeyEvent> keys;
  bool silence_between_reads = false;  // the timeout after every read, when the decoder asks
};

// clang-format off
const Case kCases[] = {
    // Plain keys.
    {"PrintableAscii", {"a Z~"}, false, {K('a'), K(' '), K('Z'), K('~')}},
    {"EnterTabBackspace", {"\r\t\x7f\x08"}, false, {K(13), K(9), K(8), K(8)}},
    {"OtherControlBytesAsThemselves", {"\x01\x0a\x1c"}, false, {K(1), K(10), K(28)}},
    {"CtrlSpaceIsCtrlAt", {std::string_view("\0", 1)}, false, {X(3)}},
    {"CtrlCIsABreak", {"a\x03" "b"}, false, {K('a'), kBreak, K('b')}},
    {"CtrlZIsASuspend", {"\x1a"}, false, {kSuspend}},
    // Esc alone, told apart from a sequence by time only.
    {"LoneEscWaitsForTheTimeout", {"\x1b"}, false, {}},
    {"LoneEscAfterTheTimeout", {"\x1b"}, true, {K(27)}},
    {"EscTwice", {"\x1b\x1b"}, true, {K(27), K(27)}},
    {"EscThenCtrlC", {"\x1b\x03"}, false, {K(27), kBreak}},
    {"AltWithAKeyIsOneUnknownKey", {"\x1b" "x" "y"}, false, {kUnknown, K('y')}},
    // Cursor keys and the editing block, CSI and SS3 forms.
    {"ArrowsCsi", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, false, {X(72), X(80), X(77), X(75)}},
    {"ArrowsSs3", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, false, {X(72), X(80), X(77), X(75)}},
    {"HomeEndForms",
     {"\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~"},
     false,
     {X(71), X(71), X(71), X(71), X(79), X(79), X(79), X(79)}},
    {"PageInsertDelete", {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~"}, false, {X(73), X(81), X(82), X(83)}},
    // Function keys: xterm SS3, VT220 numbers, the Linux console.
    {"F1ToF4Ss3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, {X(59), X(60), X(61), X(62)}},
    {"F1ToF5Vt220", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, false,
     {X(59), X(60), X(61), X(62), X(63)}},
    {"F1ToF5LinuxConsole", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, false,
     {X(59), X(60), X(61), X(62), X(63)}},
    {"F6ToF12", {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"}, false,
     {X(64), X(65), X(66), X(67), X(68), X(133), X(134)}},
    // Modifiers do not change the key.
    {"CtrlUp", {"\x1b[1;5A"}, false, {X(72)}},
    {"ShiftF5", {"\x1b[15;2~"}, false, {X(63)}},
    {"CtrlPageDownRxvt", {"\x1b[6^"}, false, {X(81)}},
    {"ShiftF1", {"\x1b[1;2P"}, false, {X(59)}},
    // xterm's Shift-F3 has the form of a cursor position report: taken as one, it is lost.
    {"ShiftF3LooksLikeARowOneReport", {"\x1b[1;2R"}, false, {}},
    {"ShiftF3InTheOldForm", {"\x1b[2R"}, false, {X(61)}},
    {"ModifiedSs3", {"\x1bO5D"}, false, {X(75)}},
    // Sequences split across reads.
    {"CsiSplitAfterEsc", {"\x1b", "[A"}, false, {X(72)}},
    {"CsiSplitInTheParameters", {"\x1b[1", "5;", "2~"}, false, {X(63)}},
    {"Ss3SplitByteByByte", {"\x1b", "O", "P"}, false, {X(59)}},
    {"LinuxFunctionSplit", {"\x1b[", "[", "C"}, false, {X(61)}},
    {"Utf8Split", {"\xc3", "\xa9"}, false, {K(0x82)}},
    // Unknown sequences still count as one key each.
    {"UnknownCsi", {"\x1b[99~\x1b[Z"}, false, {kUnknown, kUnknown}},
    {"UnknownSs3", {"\x1bOw"}, false, {kUnknown}},
    // A person cannot type ESC [ and a parameter within the timeout: such a sequence stopped by
    // a silence was cut in transit, and its rest may still come.
    {"UnfinishedCsiAtTheTimeoutWaitsForItsRest", {"\x1b[1;5"}, true, {}},
    {"CsiCompletedAfterTheTimeout", {"\x1b[1;5", "A"}, false, {X(72)}, true},
    {"CsiStillUnfinishedAtTheNextSilence", {"\x1b[1;5", "5", "b"}, false, {kUnknown, K('b')},
     true},
    {"AltBracketAtTheTimeout", {"\x1b["}, true, {kUnknown}},
    {"AltCloseBracketAtTheTimeout", {"\x1b]", "x"}, false, {kUnknown, K('x')}, true},
    {"CsiBrokenByAControlByte", {"\x1b[1\r"}, false, {kUnknown, K(13)}},
    {"OverlongCsi", {"\x1b[111111111111111111111111111111~"}, false, {kUnknown}},
    // Replies to queries and reports are not keys.
    {"CursorPositionReport", {"\x1b[12;40R" "a"}, false, {K('a')}},
    {"DeviceAttributes", {"\x1b[?62;22c\x1b[>1;10;0c"}, false, {}},
    {"SynchronizedOutputModeReport", {"\x1b[?2026;2$y"}, false, {}},
    {"ControlStringsEndedByStOrBel", {"\x1bP>|term 1.0\x1b\\\x1b]11;rgb:0/0/0\x07" "b"}, false,
     {K('b')}},
    {"ReplySplitAcrossReads", {"\x1b[?6", "2;2", "2c", "q"}, false, {K('q')}},
    {"MouseReport", {"\x1b[<0;10;5M"}, false, {}},
    {"FocusInAndOut", {"\x1b[I\x1b[O" "a"}, false, {K('a')}},
    {"WindowReports", {"\x1b[8;25;80t\x1b[4;400;720t\x1b[1t\x1b[3;10;20t" "a"}, false, {K('a')}},
    {"LongWindowReport", {"\x1b[4;1234567;7654321t" "a"}, false, {K('a')}},
    {"CursorPositionReportsOnRowOne", {"\x1b[1;1R\x1b[1;5R\x1b[1;80R" "a"}, false, {K('a')}},
    {"StatusReport", {"\x1b[0n"}, false, {}},
    {"TerminalParameters", {"\x1b[2;1;1;112;112;1;0x"}, false, {}},
    {"LongDeviceAttributes", {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c" "a"}, false, {K('a')}},
    // rxvt-unicode ends a reply with ESC alone, right before its next one.
    {"ReplyEndedByEscAlone", {"\x1b]4;0;rgb:0000/0000/0000\x1b\x1b[?1;2c" "a"}, false, {K('a')}},
    {"ReplyEndedByEscAloneSplit", {"\x1b]4;0;rgb:0/0/0\x1b", "\x1b]4;1;rgb:c/0/0\x1b", "\x1b[?1;2c"},
     false, {}, true},
    // Reports cut by a silence: the rest still belongs to them.
    {"ReplySplitByASilence", {"\x1b[?6", "2;22c", "q"}, false, {K('q')}, true},
    {"WindowReportSplitByASilence", {"\x1b[8;2", "5;80t", "q"}, false, {K('q')}, true},
    {"CursorReportSplitByASilence", {"\x1b[1;", "40R", "q"}, false, {K('q')}, true},
    {"ControlStringSplitByASilence", {"\x1b]11;rgb:00", "00/0000/0000\x1b\\", "q"}, false,
     {K('q')}, true},
    {"ControlStringSplitInItsTerminator", {"\x1bP>|term\x1b", "\\", "q"}, false, {K('q')},
     true},
    {"ControlStringStillUnfinishedAtTheNextSilence", {"\x1b]11;rgb", ":00", "q"}, false,
     {K('q')}, true},
    // A byte that cannot be part of the report ends it, and counts on its own.
    {"CtrlCInsideAControlString", {"\x1b]11;rgb:0", "\x03"}, false, {kBreak}, true},
    {"CtrlCRightAfterOscStart", {"\x1b]\x03"}, false, {kUnknown, kBreak}},
    {"CtrlCInsideAReport", {"\x1b[?62;\x03" "a"}, false, {kBreak, K('a')}},
    {"CtrlZInsideAReport", {"\x1b[?6\x1a"}, false, {kSuspend}},
    {"EnterInsideAControlString", {"\x1bP1$r0\r"}, false, {K(13)}},
    {"KeyAfterABrokenOffControlString", {"\x1b]11;rgb", "\x1b[A"}, false, {X(72)}, true},
    {"KeyAfterABrokenOffReport", {"\x1b[?62;\x1b[B"}, false, {X(80)}},
    {"ParameterAfterAnIntermediate", {"\x1b[?2026$1y"}, false, {K('1'), K('y')}},
    // UTF-8: code page 437's characters as their codes, others as unknown keys.
    {"Utf8InCodePage437", {"\xc3\xa9\xe2\x96\x91\xe2\x98\xba"}, false,
     {K(0x82), K(0xB0), K(0x01)}},
    {"Utf8OutsideCodePage437", {"\xe2\x82\xac\xf0\x9f\x98\x80"}, false, {kUnknown, kUnknown}},
    {"Utf8StrayContinuation", {"\x80" "a"}, false, {kUnknown, K('a')}},
    {"Utf8BrokenOff", {"\xe2\x96" "a"}, false, {kUnknown, K('a')}},
    {"Utf8Overlong", {"\xe0\x81\x81"}, false, {kUnknown}},
    {"Utf8UnfinishedAtTheTimeout", {"\xe2\x96"}, true, {kUnknown}},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }  // names the case in ctest

class KeyDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTest, GivesTheConsoleItsKeys) {
  const Case& c = GetParam();
  KeyDecoder decoder;
  Recorder recorder;
  for (std::string_view read : c.reads) {
    decoder.Feed({reinterpret_cast<const std::uint8_t*>(read.data()), read.size()}, recorder);
    // The terminal back end times out only a pending decoder.
    if (c.silence_between_reads && decoder.Pending()) decoder.Timeout(recorder);
  }
  if (c.timeout) decoder.Timeout(recorder);
  EXPECT_EQ(Describe(recorder.events), Describe(c.keys));
  if (c.timeout) {
    EXPECT_FALSE(decoder.Pending());
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The replies go to OnReply whole, however they were cut into reads, and
// whatever keys come around them; what is not a reply to a query (a key, a report without a
// private marker, a control string broken off) does not.
TEST(KeyDecoderReplies, AreHandedOnWhole) {
  const std::string_view bytes =
      "\x1bP>|XTerm(379)\x1b\\"
      "a"
      "\x1b[>41;379;0c"
      "\x1b[A"
      "\x1b]4;3;rgb:cdcd/cdcd/0000\x07"
      "\x1b[12;40R"
      "\x1b]4;4;rgb:0/0/ee\x1b\x1b[?2026;2$y"
      "\x1b]11;rgb:00\x03"
      "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const std::vector<std::string> expected = {
      "P>|XTerm(379)",   "[>41;379;0c", "]4;3;rgb:cdcd/cdcd/0000",
      "]4;4;rgb:0/0/ee", "[?2026;2$y",  "[?64;1;2;6;9;15;16;17;18;21;22;28c"};
  for (std::size_t read_size = 1; read_size <= bytes.size(); read_size += 6) {
    KeyDecoder decoder;
    Recorder recorder;
    for (std::size_t at = 0; at < bytes.size(); at += read_size) {
      const std::string_view read = bytes.substr(at, read_size);
      decoder.Feed({reinterpret_cast<const std::uint8_t*>(read.data()), read.size()}, recorder);
    }
    EXPECT_EQ(recorder.replies, expected) << "reads of " << read_size;
    EXPECT_EQ(Describe(recorder.events), Describe({K('a'), X(72), kBreak})) << read_size;
  }
}

TEST(KeyDecoderReplies, ALongReplyIsCutAndSaysSo) {
  KeyDecoder decoder;
  Recorder recorder;
  const std::string reply = "\x1bP>|" + std::string(200, 'x') + "\x1b\\";
  decoder.Feed({reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()}, recorder);
  ASSERT_EQ(recorder.replies.size(), 1u);
  EXPECT_EQ(recorder.replies[0].substr(recorder.replies[0].size() - 3), "...");
  EXPECT_TRUE(recorder.events.empty());
}

TEST(KeyDecoderTimeout, OnlyAnUnfinishedSequenceIsPending) {
  KeyDecoder decoder;
  Recorder recorder;
  decoder.Feed(static_cast<std::uint8_t>('a'), recorder);
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed(0x1B, recorder);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(static_cast<std::uint8_t>('['), recorder);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(static_cast<std::uint8_t>('A'), recorder);
  EXPECT_FALSE(decoder.Pending());
  decoder.Timeout(recorder);  // nothing unfinished: nothing more
  EXPECT_EQ(Describe(recorder.events), Describe({K('a'), X(72)}));
}

}  // namespace
}  // namespace ansicomic
