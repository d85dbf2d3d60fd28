// The escape-sequence parser and its commands.
//
// States, held in EscBuffer: Idle (empty), Escape (ESC) and Sequence (ESC[ plus parameter bytes).
// A byte that cannot continue a sequence shows the sequence so far, and that byte, as text.
// Positions in the comments count from 1 as the buffer does: ESC is 1, '[' is 2, parameters
// start at 3 (index 2 in the code).
#include <array>

#include "ansi/ansi.h"
#include "console/console.h"

namespace ansicomic {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::size_t kFirstParam = 2;  // index of position 3

constexpr bool IsDigit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }
constexpr bool IsCommandLetter(std::uint8_t ch) {
  for (std::uint8_t letter : {'A', 'B', 'C', 'D', 'H', 'J', 'K', 'f', 'm', 's', 'u'})
    if (ch == letter) return true;
  return false;
}
constexpr bool IsAccepted(std::uint8_t ch) {
  return IsDigit(ch) || ch == ';' || IsCommandLetter(ch);
}

// SGR colour parameters 30-37 / 40-47 in ANSI order, as PC colour numbers.
constexpr std::array<std::int16_t, 8> kAnsiToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

ShortString With(ShortString text, std::uint8_t ch) {
  text.push_back(ch);
  return text;
}

// Shows `text` and leaves the parser idle. Takes a copy: `text` is often the buffer itself.
void RejectAsText(ShortString text) {
  EscBuffer.clear();
  AnsiEmitLiteral(text);
}

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

std::int16_t ParamOrOne(std::uint8_t cmd) {
  const std::int16_t n = AnsiNextParam(cmd);
  return n == -1 ? 1 : n;
}

void CursorUp() {
  const int n = ParamOrOne('A');
  GotoXY(WhereX(), Byte(WhereY() - n < 1 ? 1 : WhereY() - n));
}

void CursorDown() {
  const int n = ParamOrOne('B');
  GotoXY(WhereX(), Byte(WhereY() + n > 25 ? 25 : WhereY() + n));
}

void CursorForward() {
  const int n = ParamOrOne('C');
  GotoXY(Byte(WhereX() + n > 80 ? 80 : WhereX() + n), WhereY());
}

void CursorBack() {
  const int n = ParamOrOne('D');
  GotoXY(Byte(WhereX() - n < 1 ? 1 : WhereX() - n), WhereY());
}

void CursorPosition(std::uint8_t cmd) {
  CurRow = AnsiNextParam(cmd);
  CurCol = AnsiNextParam(cmd);
  if (CurRow < 1) CurRow = 1;
  if (CurCol < 1) CurCol = 1;
  if (CurCol > 80 || CurRow > 25) return;  // an absolute target off the screen is ignored
  GotoXY(Byte(CurCol), Byte(CurRow));
}

// Blanks whole rows from `top` to `bottom` with background 0 through a temporary window.
void EraseRows(int top, int bottom) {
  Window(1, Byte(top), 80, Byte(bottom));
  TextBackground(0);
  ClrScr();
  Window(1, 1, 80, 25);
}

void EraseDisplay() {
  CurParam = AnsiNextParam('J');
  switch (CurParam) {
    case 2:
      TextBackground(0);
      ClrScr();
      break;
    case 0:
      CurCol = WhereX();
      CurRow = WhereY();
      EraseRows(CurRow, 25);
      GotoXY(Byte(CurCol), Byte(CurRow));
      break;
    case 1:
      CurCol = WhereX();
      CurRow = WhereY();
      EraseRows(1, WhereY());
      GotoXY(Byte(CurCol), Byte(CurRow));
      break;
    default:
      break;  // ESC[J with no parameter, and every other value, do nothing
  }
}

void EraseLine() {
  TextBackground(0);
  ClrEol();
}

void ResetRendition() {
  FgColor = 7;
  BgColor = 0;
  BoldOn = false;
  BlinkOn = false;
  ReverseOn = false;
}

void SelectGraphicRendition() {
  if (EscBuffer.size() == 2) ResetRendition();
  for (;;) {
    const std::int16_t n = AnsiNextParam('m');
    CurParam = n;
    if (n == 0) ResetRendition();
    if (n == 1) BoldOn = true;
    if (n == 5) BlinkOn = true;
    if (n == 7) ReverseOn = true;
    if (n >= 30 && n <= 37) FgColor = kAnsiToPcColour[n - 30];
    if (n >= 40 && n <= 47) BgColor = kAnsiToPcColour[n - 40];
    if (n == 1 || n == 5 || n == 7 || (n >= 30 && n <= 47)) ColorDirty = true;
    if (n == -1) return;
  }
}

void SaveCursor() {
  SavedRow = WhereY();
  SavedCol = WhereX();
}

// A saved position serves one restore only.
void RestoreCursorPosition() {
  if (SavedRow > -1) GotoXY(Byte(SavedCol), Byte(SavedRow));
  SavedRow = -1;
  SavedCol = -1;
}

void PerformCommand(std::uint8_t cmd) {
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

}  // namespace

void AnsiEmitLiteral(const ShortString& text) {
  for (std::uint8_t ch : text) AnsiEmit(ch);
}

std::int16_t AnsiNextParam(std::uint8_t cmd) {
  bool any_digit = false;
  for (std::size_t i = kFirstParam; i < EscBuffer.size(); ++i) any_digit |= IsDigit(EscBuffer[i]);
  if (!any_digit) return -1;

  if (EscBuffer[kFirstParam] == ';') {  // an empty parameter reads as 0
    EscBuffer.erase(kFirstParam, 1);
    return 0;
  }

  std::size_t digits = 1;
  while (kFirstParam + digits < EscBuffer.size() && IsDigit(EscBuffer[kFirstParam + digits]) &&
         digits < 3)
    ++digits;

  if (digits == 3) {
    // A parameter of three or more digits: what is left of the sequence is shown as text, and
    // the command goes on as if the parameter were missing.
    RejectAsText(With(EscBuffer, cmd));
    return -1;
  }

  std::int16_t value = EscBuffer[kFirstParam] - '0';
  if (digits == 2) value = static_cast<std::int16_t>(value * 10 + (EscBuffer[kFirstParam + 1] - '0'));
  EscBuffer.erase(kFirstParam, digits);
  if (EscBuffer.size() > kFirstParam && EscBuffer[kFirstParam] == ';') EscBuffer.erase(kFirstParam, 1);
  return value;
}

void AnsiFeed(std::uint8_t ch) {
  if (ch != kEsc && EscBuffer.empty()) {
    AnsiEmit(ch);
  } else if (ch == kEsc) {
    if (EscBuffer.empty())
      EscBuffer.push_back(kEsc);
    else
      RejectAsText(With(EscBuffer, kEsc));  // the second ESC starts no sequence
  } else if (EscBuffer.size() == 1) {
    if (ch == '[')
      EscBuffer.push_back('[');
    else
      RejectAsText(With(EscBuffer, ch));
  } else if (ch == '[' || !IsAccepted(ch)) {
    RejectAsText(With(EscBuffer, ch));
  } else if (IsCommandLetter(ch)) {
    PerformCommand(ch);
    EscBuffer.clear();
  } else {
    EscBuffer.push_back(ch);
    if (EscBuffer.size() > kMaxSequenceBytes) RejectAsText(EscBuffer);
  }
}

}  // namespace ansicomic
