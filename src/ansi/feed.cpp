// The escape-sequence parser and its commands.
//
// States, held in EscBuffer: Idle (empty), Escape (ESC) and Sequence (ESC[ plus parameter bytes).
// A byte that cannot continue a sequence shows the sequence so far, and that byte, as text.
// Positions in the comments count from 1 as the buffer does: ESC is 1, '[' is 2, parameters
// start at 3 (index 2 in the code).
#include <array>
#include <string_view>

#include "ansi/ansi.h"
#include "console/console.h"

namespace ansicomic {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::size_t kFirstParam = 2;  // index of position 3

// The bytes that may follow ESC[ without ending the sequence as text: parameter bytes (digits
// and ';') and the command letters. Case matters.
constexpr bool IsDigit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }
constexpr bool IsParameterByte(std::uint8_t ch) { return IsDigit(ch) || ch == ';'; }
constexpr bool IsCommandLetter(std::uint8_t ch) {
  constexpr std::string_view kLetters = "ABCDHJKfmsu";
  return kLetters.find(static_cast<char>(ch)) != std::string_view::npos;
}

// SGR colour parameters 30-37 / 40-47 in ANSI order, as PC colour numbers.
constexpr std::array<std::int16_t, 8> kAnsiToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Shows the held sequence as text, then `next` (the byte that ended it), and leaves the parser
// idle. The held bytes are emitted straight from EscBuffer: AnsiEmit never looks at it, and a
// copy of 256 bytes would cost every caller a large stack frame. Rare, so kept out of line.
[[gnu::noinline]] void ShowHeldAsText() {
  AnsiEmitLiteral(EscBuffer);
  EscBuffer.clear();
}
[[gnu::noinline]] void ShowHeldAsText(std::uint8_t next) {
  AnsiEmitLiteral(EscBuffer);
  AnsiEmit(next);
  EscBuffer.clear();
}

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

std::int16_t ParamOrOne(std::uint8_t cmd) {
  const std::int16_t n = AnsiNextParam(cmd);
  return n == -1 ? std::int16_t{1} : n;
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
    default: break;  // ESC[J with no parameter, and every other value, do nothing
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
    switch (n) {
      case -1: return;
      case 0:
        ResetRendition();  // leaves ColorDirty as it is
        continue;
      case 1: BoldOn = true; break;
      case 5: BlinkOn = true; break;
      case 7: ReverseOn = true; break;
      default:
        if (n < 30 || n > 47) continue;  // not one of ours: nothing changes
        if (n <= 37)
          FgColor = kAnsiToPcColour[static_cast<std::size_t>(n - 30)];
        else if (n >= 40)
          BgColor = kAnsiToPcColour[static_cast<std::size_t>(n - 40)];
        break;  // 38 and 39 change no colour, yet set ColorDirty like the others
    }
    ColorDirty = true;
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

}  // namespace

void AnsiEmitLiteral(const ShortString& text) {
  for (std::uint8_t ch : text) AnsiEmit(ch);
}

std::int16_t AnsiNextParam(std::uint8_t cmd) {
  // No digit from position 3 on: no parameter. Most reads find one at position 3 at once.
  const std::size_t size = EscBuffer.size();
  if (size <= kFirstParam) return -1;
  if (!IsDigit(EscBuffer[kFirstParam])) {
    std::size_t i = kFirstParam + 1;
    while (i < size && !IsDigit(EscBuffer[i])) ++i;
    if (i == size) return -1;
  }

  if (EscBuffer[kFirstParam] == ';') {  // an empty parameter reads as 0
    EscBuffer.erase(kFirstParam, 1);
    return 0;
  }

  std::size_t digits = 1;
  while (kFirstParam + digits < size && IsDigit(EscBuffer[kFirstParam + digits]) && digits < 3)
    ++digits;

  if (digits == 3) {
    // A parameter of three or more digits: what is left of the sequence is shown as text, and
    // the command goes on as if the parameter were missing.
    ShowHeldAsText(cmd);
    return -1;
  }

  auto value = static_cast<std::int16_t>(EscBuffer[kFirstParam] - '0');
  if (digits == 2)
    value = static_cast<std::int16_t>(value * 10 + (EscBuffer[kFirstParam + 1] - '0'));
  // The digits and at most one ';' behind them go in one step.
  const bool semicolon = kFirstParam + digits < size && EscBuffer[kFirstParam + digits] == ';';
  EscBuffer.erase(kFirstParam, digits + (semicolon ? 1 : 0));
  return value;
}

// The tests after the first: ESC, or a byte while a sequence is pending. Digits and ';' with a
// sequence begun are by far the most frequent of these, so they are tested first; the tests
// exclude each other, so the order changes nothing else.
void AnsiFeedEscOrSequenceByte(std::uint8_t ch) {
  const std::size_t held = EscBuffer.size();
  if (held >= 2 && IsParameterByte(ch)) {
    EscBuffer.push_back(ch);
    if (held + 1 > kMaxSequenceBytes) ShowHeldAsText();
  } else if (ch == kEsc) {
    if (held == 0)
      EscBuffer.push_back(kEsc);
    else
      ShowHeldAsText(kEsc);  // the second ESC starts no sequence
  } else if (held == 0) {
    AnsiEmit(ch);  // AnsiFeed takes this case itself; kept so that this function is whole
  } else if (held == 1) {
    if (ch == '[')
      EscBuffer.push_back('[');
    else
      ShowHeldAsText(ch);
  } else if (IsCommandLetter(ch)) {
    PerformCommand(ch);
    EscBuffer.clear();
  } else {
    ShowHeldAsText(ch);  // '[', and every other byte that is not accepted
  }
}

}  // namespace ansicomic
