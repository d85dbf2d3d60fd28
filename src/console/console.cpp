#include "console/console.h"

#include <array>
#include <cassert>

namespace ansicomic {

std::uint8_t TextAttr = 0x07;

namespace console_state {
Frame display;
WindowRect window;
bool break_requested = false;
}  // namespace console_state

namespace {

// The BIOS keeps 15 keys; a little more room here costs nothing. Extended keys take two bytes.
class KeyQueue final : public InputSink {
 public:
  void PushKey(std::uint8_t code) override { Push({code}, 1); }
  void PushExtendedKey(std::uint8_t scan_code) override { Push({0, scan_code}, 2); }
  void RequestBreak() override { console_state::break_requested = true; }

  bool Empty() const { return count_ == 0; }
  std::uint8_t Pop() {
    assert(count_ > 0);
    const std::uint8_t code = bytes_[head_];
    head_ = (head_ + 1) % bytes_.size();
    --count_;
    return code;
  }
  void Clear() { head_ = count_ = 0; }

 private:
  void Push(std::array<std::uint8_t, 2> codes, std::size_t n) {
    if (count_ + n > bytes_.size()) return;  // a full buffer drops the key, as the BIOS does
    for (std::size_t i = 0; i < n; ++i) bytes_[(head_ + count_ + i) % bytes_.size()] = codes[i];
    count_ += n;
  }
  std::array<std::uint8_t, 64> bytes_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

Platform* g_platform = nullptr;
constexpr Frame& g_display = console_state::display;
constexpr WindowRect& g_window = console_state::window;
KeyQueue g_keys;
PlatformTime g_last_deadline{0};
PlatformTime g_delay_sum{0};

// How far a delay's deadline may lag behind the clock and still be followed: beyond this the
// program was held up (a busy machine, a window being dragged) and the next delay starts afresh
// rather than rushing through the following ones to catch up.
constexpr PlatformTime kMaxCatchUp = std::chrono::milliseconds(250);

int& CursorColumn() { return g_display.cursor_column; }
int& CursorRow() { return g_display.cursor_row; }

void Present() { g_platform->Present(g_display); }

void BlankRow(int row, int from_column, int to_column) {
  for (int column = from_column; column <= to_column; ++column)
    g_display.At(column, row) = Cell{' ', TextAttr};
}

void ScrollWindowUp() {
  for (int row = g_window.top; row < g_window.bottom; ++row)
    for (int column = g_window.left; column <= g_window.right; ++column)
      g_display.At(column, row) = g_display.At(column, row + 1);
  BlankRow(g_window.bottom, g_window.left, g_window.right);
}

void LineFeed() {
  if (CursorRow() == g_window.bottom)
    ScrollWindowUp();
  else
    ++CursorRow();
}

// Any byte but the four control bytes is drawn at the cursor, which moves right; from the right
// column it goes at once to the left column of the next row, scrolling as LF does.
void DrawAndAdvance(std::uint8_t ch) {
  g_display.At(CursorColumn(), CursorRow()) = Cell{ch, TextAttr};
  if (CursorColumn() == g_window.right) {
    CursorColumn() = g_window.left;
    LineFeed();
  } else {
    ++CursorColumn();
  }
}

// WriteChar without the break check; the break action itself writes through this.
void PutChar(std::uint8_t ch) {
  switch (ch) {
    case 13: CursorColumn() = g_window.left; return;
    case 10: LineFeed(); return;
    case 8:
      if (CursorColumn() > g_window.left) --CursorColumn();
      return;
    case 7: g_platform->Beep(); return;
    default: DrawAndAdvance(ch);
  }
}

// A break request: queued keys are dropped, "^C" and a line end are written, and the program
// ends with exit code 255.
[[noreturn]] void ActOnBreak() {
  console_state::break_requested = false;
  g_keys.Clear();
  g_platform->Silence();
  for (char ch : {'^', 'C', '\r', '\n'}) PutChar(static_cast<std::uint8_t>(ch));
  Present();
  throw ProgramExit{kBreakExitCode};
}

void CheckBreak() {
  if (console_state::break_requested) ActOnBreak();
}

}  // namespace

void ConsoleInit(Platform& platform, const Frame& display) {
  g_platform = &platform;
  g_display = display;
  g_window = WindowRect{};
  g_keys = KeyQueue{};
  console_state::break_requested = false;
  g_last_deadline = platform.Now();
  g_delay_sum = PlatformTime{0};
  TextAttr = g_display.At(CursorColumn(), CursorRow()).attr & 0x7F;
}

Frame& ConsoleDisplay() { return g_display; }
const WindowRect& CurrentWindow() { return g_window; }

void GotoXY(std::uint8_t x, std::uint8_t y) {
  if (x < 1 || y < 1 || x > g_window.Width() || y > g_window.Height()) return;
  CursorColumn() = g_window.left + x - 1;
  CursorRow() = g_window.top + y - 1;
}

std::uint8_t WhereX() { return static_cast<std::uint8_t>(CursorColumn() - g_window.left + 1); }
std::uint8_t WhereY() { return static_cast<std::uint8_t>(CursorRow() - g_window.top + 1); }

void Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  if (x1 < 1 || x1 > x2 || x2 > kScreenColumns || y1 < 1 || y1 > y2 || y2 > kScreenRows) return;
  g_window = WindowRect{x1, y1, x2, y2};
  CursorColumn() = x1;
  CursorRow() = y1;
}

void ClrScr() {
  for (int row = g_window.top; row <= g_window.bottom; ++row)
    BlankRow(row, g_window.left, g_window.right);
  CursorColumn() = g_window.left;
  CursorRow() = g_window.top;
}

void ClrEol() { BlankRow(CursorRow(), CursorColumn(), g_window.right); }

void WriteCharInFull(std::uint8_t ch) {
  CheckBreak();
  PutChar(ch);
}

void WriteText(const ShortString& text) {
  for (std::uint8_t ch : text) WriteChar(ch);
}

void WriteText(std::string_view text) {
  for (char ch : text) WriteChar(static_cast<std::uint8_t>(ch));
}

void WriteLine() {
  WriteChar(13);
  WriteChar(10);
}

void Delay(std::uint16_t ms) {
  Present();
  // The deadline follows the previous one, not the moment this call began, so wake-up lateness
  // and drawing time do not add up over the show's thousands of delays. A deadline that has
  // fallen more than kMaxCatchUp behind is let go: the delay then starts from now.
  const PlatformTime now = g_platform->Now();
  const auto length = std::chrono::milliseconds(ms);
  const PlatformTime start = now - g_last_deadline > kMaxCatchUp ? now : g_last_deadline;
  g_last_deadline = start + length;
  g_delay_sum += length;
  g_platform->WaitUntil(g_last_deadline, g_keys);
}

PlatformTime DelaySum() { return g_delay_sum; }

void Sound(std::uint16_t freq_hz) { g_platform->Tone(freq_hz); }
void NoSound() { g_platform->Silence(); }

bool KeyPressed() {
  Present();
  g_platform->PollInput(g_keys);
  return !g_keys.Empty();
}

std::uint8_t ReadKey() {
  Present();
  g_platform->PollInput(g_keys);
  CheckBreak();
  while (g_keys.Empty()) {
    g_platform->WaitForInput(g_keys);
    // After a wait for a person, the next delay counts from the key, not from the last deadline.
    g_last_deadline = g_platform->Now();
    CheckBreak();
  }
  return g_keys.Pop();
}

bool KeyQueued() { return !g_keys.Empty(); }

void ConsoleAtExit() {
  CheckBreak();
  g_platform->Silence();
  Present();
}

}  // namespace ansicomic
