// Arbitrary bytes into the interpreter, from an arbitrary start. The first bytes of the input
// choose the start (cursor cell and its attribute, a Window and a GotoXY, both taken as they
// come, so most of them are ignored as the console ignores them); the rest is fed to AnsiFeed
// one byte at a time. After every byte, what must always hold is checked: the cursor inside the
// window, a pending sequence of the three allowed shapes and at most 50 bytes, colour values
// that bold, blink and the exchange can make, a saved position on the screen, and no tone left
// sounding by a bell. A bell's delay passes on the virtual clock, so it costs nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
  const std::size_t size = EscBuffer.size();
  if (size == 0) return true;
  if (EscBuffer[0] != 27) return false;
  if (size == 1) return true;
  if (EscBuffer[1] != '[' || size > kMaxSequenceBytes) return false;
  for (std::size_t i = 2; i < size; ++i)
    if (!IsParameterByte(EscBuffer[i])) return false;
  return true;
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
  Require(InRange(FgColor, 0, 31) && InRange(BgColor, 0, 31), "colours within 0-31");
  Require((SavedRow == -1 && SavedCol == -1) ||
              (InRange(SavedRow, 1, kScreenRows) && InRange(SavedCol, 1, kScreenColumns)),
          "saved position nothing or on the screen");
  Require(platform.CurrentToneHz() == 0, "no tone left sounding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kSetupBytes) return 0;
  Frame display = BlankDisplay();
  display.cursor_column = 1 + data[0] % kScreenColumns;
  display.cursor_row = 1 + data[1] % kScreenRows;
  display.At(display.cursor_column, display.cursor_row).attr = data[2];  // gives TextAttr

  MemoryPlatform platform;
  ConsoleInit(platform, display);
  AnsiReset();
  Window(data[3], data[4], data[5], data[6]);
  GotoXY(data[7], data[8]);
  CheckInvariants(platform);

  for (std::size_t i = kSetupBytes; i < size; ++i) {
    AnsiFeed(data[i]);
    CheckInvariants(platform);
  }
  return 0;
}
