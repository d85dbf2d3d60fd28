// Arbitrary bytes into the key decoder, split into reads at arbitrary points. It must never
// crash, and:
// - give at most one key per byte (its only output queue is the console's bounded one);
// - after the timeout, need no further timeout;
// - give exactly one break request for every Ctrl-C byte and one suspend request for every
//   Ctrl-Z byte: no sequence, finished or not, swallows them;
// - after everything, end whatever it still holds at one more Ctrl-C, the break coming last;
// - give the same keys when terminal reports come between the reads, whole or cut by a
//   silence: a report is never a key and never changes the keys around it;
// - hand on replies no longer than it keeps, from which the palette given back holds nothing
//   but its own sequences: no byte of a reply can make it send anything else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_identity.h"

namespace {

using ansicomic::InputEvent;
using ansicomic::KeyDecoder;

// What the decoder gave, in order: input for the console, or a suspend request.
struct KeyEvent {
  InputEvent input;
  bool suspend = false;
  friend bool operator==(KeyEvent, KeyEvent) = default;
};

// What the palette restore may hold besides the entries' digits: its sequences' own bytes.
bool OnlyRestoreBytes(std::string_view bytes) {
  return std::ranges::all_of(bytes, [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F') ||
           ch == '\x1b' || ch == ']' || ch == ';' || ch == '\\' || ch == ':' || ch == '/' ||
           ch == 'r' || ch == 'g';
  });
}

class RecordingSink final : public ansicomic::KeyEventSink {
 public:
  void OnInput(InputEvent input) override {
    if (input.kind == InputEvent::Kind::kBreak && input.code != 0) std::abort();
    events.push_back({input});
  }
  void OnSuspend() override { events.push_back({{}, true}); }
  void OnReply(const ansicomic::TerminalReply& reply) override {
    if (reply.body.size() > 96) std::abort();
    ansicomic::TakeReply(reply, answers);
    if (!OnlyRestoreBytes(ansicomic::PaletteRestore(answers, ansicomic::PaletteDialect::kOsc4)))
      std::abort();
    ansicomic::IdentifyTerminal(answers, {"xterm-256color"});
  }
  ansicomic::TerminalAnswers answers;
  std::size_t Breaks() const {
    std::size_t count = 0;
    for (const KeyEvent& event : events) count += IsBreak(event) ? 1 : 0;
    return count;
  }
  std::size_t Suspends() const {
    std::size_t count = 0;
    for (const KeyEvent& event : events) count += event.suspend ? 1 : 0;
    return count;
  }
  static bool IsBreak(KeyEvent event) {
    return !event.suspend && event.input.kind == InputEvent::Kind::kBreak;
  }
  std::vector<KeyEvent> events;
};

// Reports as terminals send them, each with a place where a silence may cut it: a place after
// which the decoder can tell that no person typed it (0: never cut).
struct Report {
  std::string_view bytes;
  std::size_t cut;
};

constexpr Report kReports[] = {
    {"\x1b[I", 0},
    {"\x1b[O", 0},
    {"\x1b[8;25;80t", 4},
    {"\x1b[1;1R", 3},
    {"\x1b[1;5R", 5},
    {"\x1b[12;40R", 6},
    {"\x1b[?62;22c", 3},
    {"\x1b[>1;10;0c", 6},
    {"\x1b[?2026;2$y", 10},
    {"\x1b[0n", 3},
    {"\x1b]11;rgb:0000/0000/0000\x1b\\", 8},
    {"\x1b]4;1;rgb:aa/00/00\x07", 3},
    {"\x1bP>|term 1.0\x1b\\", 13},
    // As real terminals answered the start's queries (tests/terminal_recordings.h).
    {"\x1bP>|XTerm(379)\x1b\\", 8},
    {"\x1b[>85;95;0c", 4},
    {"\x1b]4;15;rgb:ffff/ffff/ffff\x07", 8},
    {"\x1b]4;0;rgb:0000/0000/0000\x1b\x1b]4;1;rgb:cdcd/0000/0000\x1b\x1b[?1;2c", 8},
};

void Feed(KeyDecoder& decoder, std::string_view bytes, RecordingSink& sink) {
  decoder.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, sink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the reads split, whether the timeout comes between them and
  // which reports come in between.
  const std::uint8_t split = data[0];
  ++data;
  --size;

  KeyDecoder decoder;
  RecordingSink sink;
  KeyDecoder with_reports;
  RecordingSink sink_with_reports;
  const std::size_t chunk = (split & 0x0F) + 1;
  std::size_t reads = 0;
  for (std::size_t at = 0; at < size; at += chunk, ++reads) {
    if (with_reports.Idle()) {
      const Report& report = kReports[(reads + (split >> 5)) % std::size(kReports)];
      if (report.cut != 0 && (split & 0x20) != 0) {
        Feed(with_reports, report.bytes.substr(0, report.cut), sink_with_reports);
        if (with_reports.Pending()) with_reports.Timeout(sink_with_reports);
        Feed(with_reports, report.bytes.substr(report.cut), sink_with_reports);
      } else {
        Feed(with_reports, report.bytes, sink_with_reports);
      }
      if (!with_reports.Idle()) std::abort();
    }
    const std::size_t length = size - at < chunk ? size - at : chunk;
    decoder.Feed({data + at, length}, sink);
    with_reports.Feed({data + at, length}, sink_with_reports);
    if ((split & 0x10) != 0) {
      decoder.Timeout(sink);
      with_reports.Timeout(sink_with_reports);
    }
  }
  decoder.Timeout(sink);
  with_reports.Timeout(sink_with_reports);
  if (decoder.Pending()) std::abort();
  if (sink.events.size() > size) std::abort();
  if (sink_with_reports.events != sink.events) std::abort();

  std::size_t ctrl_c = 0;
  std::size_t ctrl_z = 0;
  for (std::size_t i = 0; i < size; ++i) {
    ctrl_c += data[i] == 0x03 ? 1 : 0;
    ctrl_z += data[i] == 0x1A ? 1 : 0;
  }
  if (sink.Breaks() != ctrl_c) std::abort();
  if (sink.Suspends() != ctrl_z) std::abort();

  const std::size_t before = sink.events.size();
  decoder.Feed(std::uint8_t{0x03}, sink);
  if (!decoder.Idle()) std::abort();
  if (sink.events.size() == before || !RecordingSink::IsBreak(sink.events.back())) {
    std::abort();
  }
  if (sink.Breaks() != ctrl_c + 1) std::abort();
  return 0;
}
