// The escape-sequence parser: bytes in, characters to AnsiEmit and complete sequences to
// AnsiDispatch.
//
// Its phase is what EscBuffer holds: Idle (empty), Escape (ESC) or Sequence (ESC[ and parameter
// bytes). A byte that cannot continue a sequence shows the sequence so far, and that byte, as
// text. Parameter bytes are kept in EscBuffer, from which a rejected sequence is shown, and
// taken into Ansi.Params as they arrive, so that a command letter finds its parameters ready.
#include <array>
#include <span>
#include <string_view>

#include "ansi/ansi.h"
#include "ansi/internal.h"

namespace ansicomic {

namespace {

enum class AnsiPhase : std::uint8_t {
  kIdle,      // no sequence pending: bytes are characters
  kEscape,    // ESC received
  kSequence,  // ESC[ and up to 48 parameter bytes received
};

AnsiPhase PhaseOf(const ShortString& held) {
  if (held.empty()) return AnsiPhase::kIdle;
  return held.size() == 1 ? AnsiPhase::kEscape : AnsiPhase::kSequence;
}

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

void ClearSequence() {
  Ansi.EscBuffer.clear();
  Ansi.Params = AnsiParams{};
}

// Shows the held sequence as text, then `next` if given (the byte that ended it), and leaves the
// parser idle.
void ShowHeldAsText() {
  AnsiEmitLiteral(Ansi.EscBuffer);
  ClearSequence();
}
void ShowHeldAsText(std::uint8_t next) {
  AnsiEmitLiteral(Ansi.EscBuffer);
  AnsiEmit(next);
  ClearSequence();
}

// Takes the parameter byte `ch`, held at `index` of EscBuffer, into `params`. A ';' ends a
// parameter; the third digit of one makes it too long, and nothing after that is read.
void TakeParameterByte(AnsiParams& params, std::uint8_t ch, std::size_t index) {
  if (ch == ';') {
    ++params.receiving;
    params.digits = 0;
    return;
  }
  if (params.too_long_at != 0) return;
  const auto digit = static_cast<std::uint8_t>(ch - '0');
  std::uint8_t& value = params.values[params.receiving];
  switch (params.digits++) {
    case 0:
      value = digit;
      params.count = static_cast<std::uint8_t>(params.receiving + 1);
      break;
    case 1: value = static_cast<std::uint8_t>(value * 10 + digit); break;
    default:
      params.too_long_at = static_cast<std::uint8_t>(index - 2);
      params.count = params.receiving;
      break;
  }
}

// Idle: ESC starts a sequence; every other byte goes to AnsiEmit, a run of glyphs at once.
// Returns how many bytes it took.
std::size_t FeedIdle(std::span<const std::uint8_t> bytes) {
  const std::uint8_t ch = bytes.front();
  if (ch == kAnsiEscape) {
    Ansi.EscBuffer.push_back(kAnsiEscape);
    return 1;
  }
  if (const std::size_t glyphs = AnsiEmitGlyphs(bytes); glyphs > 0) return glyphs;
  AnsiEmit(ch);
  return 1;
}

// ESC[ starts a sequence; ESC and anything else (a second ESC included) is shown as text.
void FeedEscape(std::uint8_t ch) {
  if (ch == '[')
    Ansi.EscBuffer.push_back('[');
  else
    ShowHeldAsText(ch);
}

// Parameter bytes are appended until the sequence grows over kMaxSequenceBytes; then the whole
// of it is shown as text, and the bytes that follow are ordinary characters. A command letter
// performs the sequence; ESC, '[' and every other byte end it as text. Returns how many bytes
// it took.
std::size_t FeedSequence(std::span<const std::uint8_t> bytes) {
  std::size_t taken = 0;
  for (const std::uint8_t ch : bytes) {
    ++taken;
    if (IsParameterByte(ch)) {
      ShortString& held = Ansi.EscBuffer;
      held.push_back(ch);
      if (held.size() > kMaxSequenceBytes) {
        ShowHeldAsText();
        return taken;
      }
      TakeParameterByte(Ansi.Params, ch, held.size() - 1);
      continue;
    }
    if (IsCommandLetter(ch)) {
      AnsiDispatch(ch, Ansi.Params, Ansi.EscBuffer);
      ClearSequence();
    } else {
      ShowHeldAsText(ch);
    }
    return taken;
  }
  return taken;
}

}  // namespace

void AnsiFeed(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::size_t taken = 1;
    switch (PhaseOf(Ansi.EscBuffer)) {
      case AnsiPhase::kIdle: taken = FeedIdle(bytes); break;
      case AnsiPhase::kEscape: FeedEscape(bytes.front()); break;
      case AnsiPhase::kSequence: taken = FeedSequence(bytes); break;
    }
    bytes = bytes.subspan(taken);
  }
}

void AnsiFeed(std::uint8_t ch) { AnsiFeed(std::span(&ch, 1)); }

void AnsiFeed(const ShortString& line) { AnsiFeed(std::span(line.begin(), line.end())); }

}  // namespace ansicomic
