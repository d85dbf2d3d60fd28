#include "console/console.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>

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

// Blanks `count` cells from `first` on: one blank, then copies of what is already blank, each
// twice as long as the last. A loop storing one two-byte cell at a time is many times slower.
void BlankCells(Cell* first, std::size_t count) {
  if (count == 0) return;
  first[0] = Cell{' ', TextAttr};
  for (std::size_t done = 1; done < count; done *= 2)
    std::memcpy(first + done, first, std::min(done, count - done) * sizeof(Cell));
}

void BlankRow(int row, int from_column, int to_column) {
  if (from_column <= to_column)
    BlankCells(&g_display.At(from_column, row),
               static_cast<std::size_t>(to_column - from_column + 1));
}

// Blanks the window's rows from `top` to `bottom`.
void BlankWindowRows(int top, int bottom) {
  if (g_window.left == 1 && g_window.right == kScreenColumns) {  // whole rows: one stretch
    BlankCells(&g_display.At(1, top),
               static_cast<std::size_t>((bottom - top + 1) * kScreenColumns));
    return;
  }
  BlankRow(top, g_window.left, g_window.right);
  for (int row = top + 1; row <= bottom; ++row)
    std::memcpy(&g_display.At(g_window.left, row), &g_display.At(g_window.left, top),
                static_cast<std::size_t>(g_window.Width()) * sizeof(Cell));
}

void ScrollWindowUp() {
  const auto width = static_cast<std::size_t>(g_window.Width());
  for (int row = g_window.top; row < g_window.bottom; ++row)
    std::memcpy(&g_display.At(g_window.left, row), &g_display.At(g_window.left, row + 1),
                width * sizeof(Cell));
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
  BlankWindowRows(g_window.top, g_window.bottom);
  CursorColumn() = g_window.left;
  CursorRow() = g_window.top;
}

void ClrEol() { BlankRow(CursorRow(), CursorColumn(), g_window.right); }

void WriteCharInFull(std::uint8_t ch) {
  CheckBreak();
  PutChar(ch);
}

std::size_t WriteGlyphs(std::span<const std::uint8_t> text, std::uint8_t stop) {
  std::size_t done = 0;
  while (done < text.size() && text[done] > 13 && text[done] != stop) {
    // What WriteChar does inline, for as many bytes as stay left of the window's right edge:
    // the cells are stored and the cursor moved once. A byte at the right edge (it wraps, and
    // may scroll) and a pending break request go through WriteChar.
    if (console_state::break_requested || CursorColumn() == g_window.right) {
      WriteChar(text[done++]);
      continue;
    }
    const auto room = static_cast<std::size_t>(g_window.right - CursorColumn());
    const std::size_t end = done + std::min(room, text.size() - done);
    Cell* const first_cell = &g_display.At(CursorColumn(), CursorRow());
    const std::uint8_t attr = TextAttr;
    const std::size_t start = done;
    while (done < end && text[done] > 13 && text[done] != stop) {
      first_cell[done - start] = Cell{text[done], attr};
      ++done;
    }
    CursorColumn() += static_cast<int>(done - start);
  }
  return done;
}

void WriteText(std::span<const std::uint8_t> text) {
  while (!text.empty()) {
    // WriteGlyphs stops at the control bytes 0 to 13 in any case, so 0 as `stop` adds nothing.
    const std::size_t written = WriteGlyphs(text, 0);
    text = text.subspan(written);
    if (text.empty()) return;
    WriteChar(text.front());
    text = text.subspan(1);
  }
}

void WriteText(const ShortString& text) { WriteText(std::span(text.begin(), text.end())); }

void WriteText(std::string_view text) {
  WriteText(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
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

PlatformTime ConsoleClock() { return g_platform->Now(); }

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
