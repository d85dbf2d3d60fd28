// The escape-sequence parser and its commands.
//
// Phases (AnsiPhase), each matching what EscBuffer holds: Idle (empty), Escape (ESC) and
// Sequence (ESC[ plus parameter bytes). A byte that cannot continue a sequence shows the
// sequence so far, and that byte, as text. Positions in the comments count from 1 as the buffer
// does: ESC is 1, '[' is 2, parameters start at 3 (index 2 in the code).
//
// A command reads its parameters left to right, each read taking one parameter and at most one
// ';' behind it. The bytes read are not shifted out of EscBuffer: Ansi.ParamStart marks where
// the unread ones begin, and the buffer is emptied when the command ends.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "ansi/ansi.h"
#include "ansi/state.h"
#include "console/console.h"

namespace ansicomic {

namespace {

constexpr std::uint8_t kFirstParam = 2;  // index of position 3

// The bytes that may follow ESC[ without ending the sequence as text: parameter bytes (digits
// and ';') and the command letters. Case matters.
constexpr std::string_view kCommandLetters = "ABCDHJKfmsu";
constexpr std::array<bool, 256> kIsCommandLetter = [] {
  std::array<bool, 256> table{};
  for (char letter : kCommandLetters) table[static_cast<std::uint8_t>(letter)] = true;
  return table;
}();
constexpr bool IsDigit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }
constexpr bool IsParameterByte(std::uint8_t ch) { return IsDigit(ch) || ch == ';'; }
constexpr bool IsCommandLetter(std::uint8_t ch) { return kIsCommandLetter[ch]; }
// The bytes that AnsiFeed with no sequence pending gives straight to AnsiEmit and that draw a
// glyph there (the control bytes 0 to 13 act, or may).
constexpr bool IsPlainCharacter(std::uint8_t ch) { return ch > 13 && ch != kAnsiEscape; }

// SGR colour parameters 30-37 / 40-47 in ANSI order, as PC colour numbers.
constexpr std::array<std::int16_t, 8> kAnsiToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

void ClearSequence() {
  Ansi.EscBuffer.clear();
  Ansi.Phase = AnsiPhase::kIdle;
  Ansi.ParamStart = kFirstParam;
  Ansi.DigitsEnd = 0;
}

// Shows the held sequence as text, then `next` (the byte that ended it), and leaves the parser
// idle. The held bytes are emitted straight from EscBuffer: AnsiEmit never looks at it, and a
// copy of 256 bytes would cost every caller a large stack frame. Rare, so kept out of line.
[[gnu::noinline]] void ShowHeldAsText() {
  AnsiEmitLiteral(Ansi.EscBuffer);
  ClearSequence();
}
[[gnu::noinline]] void ShowHeldAsText(std::uint8_t next) {
  AnsiEmitLiteral(Ansi.EscBuffer);
  AnsiEmit(next);
  ClearSequence();
}

// What is left of the sequence while a command reads it: ESC, '[' and the unread parameter
// bytes, then the command letter.
[[gnu::noinline]] void ShowUnreadAsText(std::uint8_t cmd) {
  const ShortString& held = Ansi.EscBuffer;
  AnsiEmit(held[0]);
  AnsiEmit(held[1]);
  for (std::size_t i = Ansi.ParamStart; i < held.size(); ++i) AnsiEmit(held[i]);
  AnsiEmit(cmd);
  ClearSequence();
}

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

int ParamOrOne(std::uint8_t cmd) {
  const int n = AnsiNextParam(cmd);
  return n == -1 ? 1 : n;
}

void CursorUp() {
  const int n = ParamOrOne('A');
  GotoXY(WhereX(), Byte(WhereY() - n < 1 ? 1 : WhereY() - n));
}

void CursorDown() {
  const int n = ParamOrOne('B');
  GotoXY(WhereX(), Byte(WhereY() + n > kAnsiRows ? kAnsiRows : WhereY() + n));
}

void CursorForward() {
  const int n = ParamOrOne('C');
  GotoXY(Byte(WhereX() + n > kAnsiColumns ? kAnsiColumns : WhereX() + n), WhereY());
}

void CursorBack() {
  const int n = ParamOrOne('D');
  GotoXY(Byte(WhereX() - n < 1 ? 1 : WhereX() - n), WhereY());
}

// Row first, then column; a value below 1 (none, or 0) becomes 1.
void CursorPosition(std::uint8_t cmd) {
  int row = AnsiNextParam(cmd);
  int column = AnsiNextParam(cmd);
  if (row < 1) row = 1;
  if (column < 1) column = 1;
  if (column > kAnsiColumns || row > kAnsiRows) return;  // a target off the screen is ignored
  GotoXY(Byte(column), Byte(row));
}

// Blanks whole rows from `top` to `bottom` with background 0 through a temporary window, then
// puts the full-screen window and the cursor back.
void EraseRows(int top, int bottom) {
  const std::uint8_t column = WhereX();
  const std::uint8_t row = WhereY();
  Window(1, Byte(top), kAnsiColumns, Byte(bottom));
  TextBackground(0);
  ClrScr();
  Window(1, 1, kAnsiColumns, kAnsiRows);
  GotoXY(column, row);
}

void EraseDisplay() {
  switch (AnsiNextParam('J')) {
    case 2:
      TextBackground(0);
      ClrScr();
      break;
    case 0: EraseRows(WhereY(), kAnsiRows); break;
    case 1: EraseRows(1, WhereY()); break;
    default: break;  // ESC[J with no parameter, and every other value, do nothing
  }
}

void EraseLine() {
  TextBackground(0);
  ClrEol();
}

void ResetRendition() {
  SetColours(7, 0);
  Ansi.BoldOn = false;
  Ansi.BlinkOn = false;
  Ansi.ReverseOn = false;
}

void SelectGraphicRendition() {
  if (Ansi.EscBuffer.size() == 2) ResetRendition();
  for (;;) {
    const std::int16_t n = AnsiNextParam('m');
    switch (n) {
      case -1: return;
      case 0:
        ResetRendition();  // leaves ColorDirty as it is
        continue;
      case 1: Ansi.BoldOn = true; break;
      case 5: Ansi.BlinkOn = true; break;
      case 7: Ansi.ReverseOn = true; break;
      default:
        if (n < 30 || n > 47) continue;  // not one of ours: nothing changes
        if (n <= 37)
          SetColours(kAnsiToPcColour[static_cast<std::size_t>(n - 30)], Ansi.BgColor);
        else if (n >= 40)
          SetColours(Ansi.FgColor, kAnsiToPcColour[static_cast<std::size_t>(n - 40)]);
        break;  // 38 and 39 change no colour, yet set ColorDirty like the others
    }
    Ansi.ColorDirty = true;
  }
}

void SaveCursor() {
  Ansi.SavedRow = WhereY();
  Ansi.SavedCol = WhereX();
}

// A saved position serves one restore only.
void RestoreCursorPosition() {
  if (Ansi.SavedRow > -1) GotoXY(Byte(Ansi.SavedCol), Byte(Ansi.SavedRow));
  Ansi.SavedRow = -1;
  Ansi.SavedCol = -1;
}

// Not inlined into the parser: the parameter bytes before the letter then need no registers
// saved, and they are most of the bytes of a sequence.
[[gnu::noinline]] void PerformCommand(std::uint8_t cmd) {
  switch (cmd) {
    case 'A': CursorUp(); break;
    case 'B': CursorDown(); break;
    case 'C': CursorForward(); break;
    case 'D': CursorBack(); break;
    case 'H':
    case 'f': CursorPosition(cmd); break;
    case 'J': EraseDisplay(); break;
    case 'K': EraseLine(); break;
    case 'm': SelectGraphicRendition(); break;
    case 's': SaveCursor(); break;
    case 'u': RestoreCursorPosition(); break;
    default: break;
  }
}

// The three phases. In Idle, ESC starts a sequence and every other byte goes to AnsiEmit: the
// one-byte AnsiFeed sends only ESC here, the one on a span the control bytes 0 to 13 as well.
void FeedIdle(std::uint8_t ch) {
  if (ch != kAnsiEscape) {
    AnsiEmit(ch);
    return;
  }
  Ansi.EscBuffer.push_back(kAnsiEscape);
  Ansi.Phase = AnsiPhase::kEscape;
}

// ESC[ starts a sequence; ESC and anything else (a second ESC included) is shown as text.
void FeedEscape(std::uint8_t ch) {
  if (ch != '[') {
    ShowHeldAsText(ch);
    return;
  }
  Ansi.EscBuffer.push_back('[');
  Ansi.Phase = AnsiPhase::kSequence;
}

// Appends parameter bytes (digits and ';') to the sequence, as many as it takes before it grows
// over kMaxSequenceBytes; at that point the whole sequence is shown as text, and the bytes that
// follow are ordinary characters. Returns how many bytes it took.
std::size_t AppendParameterBytes(std::span<const std::uint8_t> bytes) {
  ShortString& held = Ansi.EscBuffer;
  const std::size_t taken = std::min(bytes.size(), kMaxSequenceBytes + 1 - held.size());
  const std::span<const std::uint8_t> run = bytes.first(taken);
  const std::size_t size_before = held.size();
  held.append(run);
  for (std::size_t i = taken; i > 0; --i) {
    if (IsDigit(run[i - 1])) {
      Ansi.DigitsEnd = static_cast<std::uint8_t>(size_before + i);
      break;
    }
  }
  if (held.size() > kMaxSequenceBytes) ShowHeldAsText();
  return taken;
}

// Parameter bytes are by far the most frequent, so they are tested first. ESC, '[' and every
// byte that is neither a parameter byte nor a command letter end the sequence as text.
void FeedSequence(std::uint8_t ch) {
  if (IsParameterByte(ch)) {
    // AppendParameterBytes for one byte.
    ShortString& held = Ansi.EscBuffer;
    held.push_back(ch);
    if (ch != ';') Ansi.DigitsEnd = static_cast<std::uint8_t>(held.size());
    if (held.size() > kMaxSequenceBytes) ShowHeldAsText();
  } else if (IsCommandLetter(ch)) {
    PerformCommand(ch);
    ClearSequence();
  } else {
    ShowHeldAsText(ch);
  }
}

// One byte in the parser's present phase. Made part of both of its callers, AnsiFeed on a span
// and AnsiFeedSequenceByte, so that neither pays a call per byte.
[[gnu::always_inline]] inline void FeedByPhase(std::uint8_t ch) {
  switch (Ansi.Phase) {
    case AnsiPhase::kIdle: FeedIdle(ch); break;
    case AnsiPhase::kEscape: FeedEscape(ch); break;
    case AnsiPhase::kSequence: FeedSequence(ch); break;
  }
}

}  // namespace

void AnsiEmitLiteral(const ShortString& text) {
  for (std::uint8_t ch : text) AnsiEmit(ch);
}

std::int16_t AnsiNextParam(std::uint8_t cmd) {
  // No digit from position 3 on: no parameter, and nothing changes.
  if (Ansi.DigitsEnd <= Ansi.ParamStart) return -1;

  const ShortString& held = Ansi.EscBuffer;
  const std::size_t start = Ansi.ParamStart;
  if (held[start] == ';') {  // an empty parameter reads as 0
    ++Ansi.ParamStart;
    return 0;
  }

  std::size_t digits = 1;
  while (start + digits < held.size() && IsDigit(held[start + digits]) && digits < 3) ++digits;

  if (digits == 3) {
    // A parameter of three or more digits: what is left of the sequence is shown as text, and
    // the command goes on as if the parameter were missing.
    ShowUnreadAsText(cmd);
    return -1;
  }

  auto value = static_cast<std::int16_t>(held[start] - '0');
  if (digits == 2) value = static_cast<std::int16_t>(value * 10 + (held[start + 1] - '0'));
  // The digits and at most one ';' behind them are read.
  std::size_t next = start + digits;
  if (next < held.size() && held[next] == ';') ++next;
  Ansi.ParamStart = static_cast<std::uint8_t>(next);
  return value;
}

void AnsiFeed(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::size_t run = 0;
    if (Ansi.Phase == AnsiPhase::kIdle && IsPlainCharacter(bytes.front())) {
      // AnsiEmit for each character up to the next ESC or control byte: the first applies
      // pending colours, and none of them changes the colour state, so they are all written in
      // the same TextAttr.
      if (Ansi.ColorDirty) AnsiApplyPendingColours();
      TextAttr = Ansi.EmitAttr;
      run = WriteGlyphs(bytes, kAnsiEscape);
    } else if (Ansi.Phase == AnsiPhase::kSequence) {
      while (run < bytes.size() && IsParameterByte(bytes[run])) ++run;
      if (run > 0) run = AppendParameterBytes(bytes.first(run));
    }
    if (run == 0) {
      FeedByPhase(bytes.front());  // AnsiFeed for one byte, AnsiEmit included
      run = 1;
    }
    bytes = bytes.subspan(run);
  }
}

void AnsiFeed(const ShortString& line) { AnsiFeed(std::span(line.begin(), line.end())); }

void AnsiFeedSequenceByte(std::uint8_t ch) { FeedByPhase(ch); }

}  // namespace ansicomic
