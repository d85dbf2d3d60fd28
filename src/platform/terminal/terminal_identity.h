// Which terminal the show runs in, from what it answers at start and, where the answers leave
// it open, from the environment.
//
// At start the terminal is asked XTVERSION (CSI > 0 q: its name and version), DA2 (CSI > c: a
// model number and a version) and DA1 (CSI c), last, since every terminal answers it, so that
// its reply ends the wait. The answers name most terminals: xterm, tmux, kitty, Konsole, foot
// and WezTerm by XTVERSION, GNU screen, tmux, rxvt-unicode and VTE by DA2. The environment is
// weaker evidence: a terminal started from another one's shell inherits that one's variables
// (XTERM_VERSION, VTE_VERSION), so a variable counts only where it agrees with TERM, which every
// terminal sets for itself, and where no answer contradicts it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/colour_mode.h"
#include "platform/terminal/key_decoder.h"

namespace ansicomic {

enum class TerminalKind : std::uint8_t {
  kUnknown,
  kXterm,
  kVte,  // GNOME Terminal, xfce4-terminal, Tilix ...
  kKitty,
  kFoot,
  kWezTerm,
  kKonsole,
  kAlacritty,
  kRxvtUnicode,
  kSt,
  kMlterm,
  kTmux,
  kGnuScreen,
  kLinuxConsole,
};

// "xterm", "VTE", "GNU screen" ...; "an unknown terminal" for kUnknown.
std::string_view TerminalName(TerminalKind kind);

// The variables that tell terminals apart; null where unset.
struct TerminalEnvironment {
  const char* term = nullptr;
  const char* colorterm = nullptr;
  const char* sty = nullptr;              // GNU screen's session
  const char* tmux = nullptr;             // tmux's socket
  const char* xterm_version = nullptr;    // set by xterm: "XTerm(379)"
  const char* vte_version = nullptr;      // set by VTE terminals: "7006" for 0.70.6
  const char* konsole_version = nullptr;  // set by Konsole: "221203" for 22.12.3
};

// The 16 palette entries that palette mode sets.
inline constexpr int kAskedPaletteEntries = 16;

// What the terminal answered to the queries of the start.
struct TerminalAnswers {
  int primary_replies = 0;  // DA1 replies; one for each round of queries, from every terminal
  std::string version;      // XTVERSION's text, "XTerm(379)"; empty when it did not answer
  bool secondary = false;   // DA2 came ...
  std::array<long, 3> secondary_parameters{};  // ... with its model, version and third number
  // Each palette entry as the terminal gave it, "rgb:cdcd/0000/0000", so that it can be set
  // back exactly; empty where it did not answer.
  std::array<std::string, kAskedPaletteEntries> palette;
  bool palette_asked = false;  // the palette's round of queries has been made

  bool Answered() const { return primary_replies > 0; }
  int PaletteEntriesAnswered() const;
};

// Takes a reply from the key decoder into `answers`. Replies to nothing that was asked, and
// palette colours in a form that cannot be sent back as they are, are left out.
void TakeReply(const TerminalReply& reply, TerminalAnswers& answers);

// Whether `colour` is a colour as OSC 4 gives it: rgb: and three groups of 1 to 4 hex digits.
bool IsPaletteColour(std::string_view colour);

struct TerminalIdentity {
  TerminalKind kind = TerminalKind::kUnknown;
  // As the terminal numbers itself, components as a.b.c -> a*10000 + b*100 + c: xterm's patch
  // 379, VTE's 7006, screen's 40900, tmux 3.3a's 30300; 0 when not known.
  long version = 0;
  bool answers = false;  // it answered DA1: replies can be waited for
};

TerminalIdentity IdentifyTerminal(const TerminalAnswers& answers,
                                  const TerminalEnvironment& environment);

// The bytes that set the terminal's palette entries 0-15 back as they were before palette mode
// changed them: each entry the terminal gave, as it gave it; where it did not give them all,
// first OSC 104 with the indices of the others and a bare OSC 104 (some terminals honour only
// the one, some only the other). The Linux console's own ESC ] R.
std::string PaletteRestore(const TerminalAnswers& answers, PaletteDialect dialect);

}  // namespace ansicomic
