// Arbitrary bytes into the interpreter, from an arbitrary start. The first bytes of the input
// choose the start (cursor cell and its attribute, a Window and a GotoXY, both taken as they
// come, so most of them are ignored as the console ignores them); the rest is fed to AnsiFeed
// one byte at a time. After every byte, what must always hold is checked: the cursor inside the
// window, a pending sequence of the three allowed shapes and at most 50 bytes, colour values
// that bold, blink and the exchange can make, a saved position on the screen, the parameters
// taken in agreeing with the bytes held, and no tone left sounding by a bell. The same bytes fed
// in spans must come to the same screen and state. A bell's delay passes
// on the virtual clock, so it costs nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "video/dac.h"

namespace {

using namespace ansicomic;

constexpr std::size_t kSetupBytes = 9;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "ansi_fuzz: %s\n", what);
  std::abort();
}

bool IsParameterByte(std::uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == ';'; }

// Empty, ESC alone, or ESC[ and at most 48 digits and semicolons.
bool PendingSequenceWellFormed() {
  const std::size_t size = Ansi.EscBuffer.size();
  if (size == 0) return true;
  if (Ansi.EscBuffer[0] != 27) return false;
  if (size == 1) return true;
  if (Ansi.EscBuffer[1] != '[' || size > kMaxSequenceBytes) return false;
  for (std::size_t i = 2; i < size; ++i)
    if (!IsParameterByte(Ansi.EscBuffer[i])) return false;
  return true;
}

// The parameters taken in as the bytes arrived are those that the held bytes give when read
// the way a command reads them, from the buffer itself: each read takes one parameter and at
// most one ';' behind it, an empty one reads as 0, nothing is left to read once no digit is, and
// one of three or more digits ends the reading. With no sequence pending they are all zero.
bool ParametersInStep() {
  const ShortString& held = Ansi.EscBuffer;
  if (held.size() < 2) return Ansi.Params == AnsiParams{};
  const auto is_digit = [&](std::size_t i) { return held[i] >= '0' && held[i] <= '9'; };
  std::array<std::uint8_t, kMaxParameters> values{};
  std::size_t count = 0;
  std::size_t too_long_at = 0;
  std::size_t at = 2;
  for (;;) {
    std::size_t ahead = at;
    while (ahead < held.size() && !is_digit(ahead)) ++ahead;
    if (ahead == held.size()) break;
    if (held[at] == ';') {
      values[count++] = 0;
      ++at;
      continue;
    }
    std::size_t digits = 0;
    while (at + digits < held.size() && is_digit(at + digits)) ++digits;
    if (digits >= 3) {
      too_long_at = at;
      break;
    }
    values[count++] = static_cast<std::uint8_t>(
        digits == 1 ? held[at] - '0' : (held[at] - '0') * 10 + (held[at + 1] - '0'));
    at += digits;
    if (at < held.size() && held[at] == ';') ++at;
  }
  const AnsiParams& params = Ansi.Params;
  return params.count == count && params.too_long_at == too_long_at &&
         std::equal(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count),
                    params.values.begin());
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

void CheckInvariants(const MemoryPlatform& platform) {
  const WindowRect& window = CurrentWindow();
  Require(InRange(window.left, 1, window.right) && window.right <= kScreenColumns &&
              InRange(window.top, 1, window.bottom) && window.bottom <= kScreenRows,
          "window inside the screen");
  const Frame& display = ConsoleDisplay();
  Require(InRange(display.cursor_column, window.left, window.right) &&
              InRange(display.cursor_row, window.top, window.bottom),
          "cursor inside the window");
  Require(PendingSequenceWellFormed(), "pending sequence well formed");
  Require(ParametersInStep(), "parameters in step with the bytes held");
  Require(InRange(Ansi.FgColor, 0, 31) && InRange(Ansi.BgColor, 0, 31), "colours within 0-31");
  Require((Ansi.SavedRow == -1 && Ansi.SavedCol == -1) ||
              (InRange(Ansi.SavedRow, 1, kScreenRows) && InRange(Ansi.SavedCol, 1, kScreenColumns)),
          "saved position nothing or on the screen");
  Require(platform.CurrentToneHz() == 0, "no tone left sounding");
}

void StartFrom(const std::uint8_t* data, MemoryPlatform& platform) {
  Frame display = BlankDisplay();
  display.cursor_column = 1 + data[0] % kScreenColumns;
  display.cursor_row = 1 + data[1] % kScreenRows;
  display.At(display.cursor_column, display.cursor_row).attr = data[2];  // gives TextAttr
  ConsoleInit(platform, display);
  AnsiReset();
  Window(data[3], data[4], data[5], data[6]);
  GotoXY(data[7], data[8]);
}

struct Outcome {
  Frame display;
  WindowRect window;
  std::uint8_t text_attr = 0;
  AnsiState ansi;
  PlatformTime now{0};
  long long tones = 0;
};

Outcome OutcomeOf(MemoryPlatform& platform) {
  return {ConsoleDisplay(), CurrentWindow(), TextAttr, Ansi, platform.Now(), platform.ToneCount()};
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
  return a.display == b.display && a.window.left == b.window.left && a.window.top == b.window.top &&
         a.window.right == b.window.right && a.window.bottom == b.window.bottom &&
         a.text_attr == b.text_attr && a.ansi == b.ansi && a.now == b.now && a.tones == b.tones;
}

}  // namespace

// The bytes are fed one call each, with the invariants checked after every one; then again from
// the same start in spans (of a length the input's size chooses), which must come to the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kSetupBytes) return 0;
  Outcome byte_by_byte;
  {
    MemoryPlatform platform;
    StartFrom(data, platform);
    CheckInvariants(platform);
    for (std::size_t i = kSetupBytes; i < size; ++i) {
      AnsiFeed(data[i]);
      CheckInvariants(platform);
    }
    byte_by_byte = OutcomeOf(platform);
  }
  MemoryPlatform platform;
  StartFrom(data, platform);
  const std::size_t span = 1 + size % 23;
  for (std::size_t i = kSetupBytes; i < size; i += span)
    AnsiFeed(std::span(data + i, std::min(span, size - i)));
  CheckInvariants(platform);
  Require(SameOutcome(OutcomeOf(platform), byte_by_byte), "spans fed as each byte is");
  return 0;
}
