#include "platform/terminal/terminal_identity.h"

#include <algorithm>
#include <optional>

#include "platform/terminal/sequences.h"

namespace ansicomic {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
bool Set(const char* variable) { return variable != nullptr && *variable != '\0'; }
std::string_view View(const char* text) { return text == nullptr ? std::string_view{} : text; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsHexDigit(char ch) {
  return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A decimal number of at most 9 digits at the start of `text`, which it consumes.
std::optional<long> TakeNumber(std::string_view& text) {
  std::size_t length = 0;
  long value = 0;
  while (length < text.size() && IsDigit(text[length]) && length < 9)
    value = value * 10 + (text[length++] - '0');
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

// "379" -> 379, "3.3a" -> 30300, "0.26.5" -> 2605, "22.12.3" -> 221203; 0 without digits.
long VersionNumber(std::string_view text) {
  const std::optional<long> first = TakeNumber(text);
  if (!first) return 0;
  if (text.empty() || text[0] != '.') return *first;
  long value = *first * 10000;
  long scale = 100;
  while (scale > 0 && !text.empty() && text[0] == '.') {
    text.remove_prefix(1);
    const std::optional<long> part = TakeNumber(text);
    if (!part) break;
    value += std::min(*part, 99L) * scale;
    scale /= 100;
  }
  return value;
}

// The numbers of a CSI reply's parameters, "41;379;0" -> 41, 379, 0; missing ones 0.
std::array<long, 3> Parameters(std::string_view text) {
  std::array<long, 3> numbers{};
  for (long& number : numbers) {
    number = TakeNumber(text).value_or(0);
    while (!text.empty() && text[0] != ';') text.remove_prefix(1);
    if (text.empty()) break;
    text.remove_prefix(1);
  }
  return numbers;
}

// XTVERSION's answers, by how their text begins; the version follows.
struct VersionName {
  std::string_view prefix;
  TerminalKind kind;
};
constexpr VersionName kVersionNames[] = {
    {"XTerm(", TerminalKind::kXterm}, {"tmux ", TerminalKind::kTmux},
    {"kitty(", TerminalKind::kKitty}, {"Konsole ", TerminalKind::kKonsole},
    {"foot(", TerminalKind::kFoot},   {"WezTerm ", TerminalKind::kWezTerm},
    {"VTE(", TerminalKind::kVte},
};

// DA2's model numbers that only one terminal sends, and VTE's: 65 with 1 as the third number
// (xterm set to be a VT525 sends 65 with 0).
constexpr long kScreenModel = 'S';  // 83
constexpr long kTmuxModel = 'T';    // 84
constexpr long kRxvtModel = 'U';    // 85
constexpr long kVteModel = 65;

// Since patch 354 xterm answers XTVERSION.
constexpr long kFirstXtermWithVersion = 354;

TerminalIdentity Named(TerminalKind kind, long version) { return {kind, version, true}; }

// What the answers say by themselves; kUnknown when they name nobody.
TerminalIdentity FromAnswers(const TerminalAnswers& answers) {
  const auto& [model, version, third] = answers.secondary_parameters;
  // A multiplexer answers DA2 itself, whichever terminal it runs in.
  if (answers.secondary && model == kScreenModel) return Named(TerminalKind::kGnuScreen, version);
  if (answers.secondary && model == kTmuxModel) {
    const std::string_view tmux_version = StartsWith(answers.version, "tmux ")
                                              ? std::string_view(answers.version).substr(5)
                                              : std::string_view{};
    return Named(TerminalKind::kTmux, VersionNumber(tmux_version));
  }
  for (const VersionName& name : kVersionNames) {
    if (StartsWith(answers.version, name.prefix)) {
      return Named(name.kind,
                   VersionNumber(std::string_view(answers.version).substr(name.prefix.size())));
    }
  }
  if (answers.secondary && model == kRxvtModel) return Named(TerminalKind::kRxvtUnicode, 0);
  if (answers.secondary && model == kVteModel && third == 1)
    return Named(TerminalKind::kVte, version);
  return {};
}

// What TERM says, with the variables that agree with it. Many terminals call themselves xterm;
// among those the variables tell, Konsole's first: a Konsole started from xterm has both
// KONSOLE_VERSION and the XTERM_VERSION it inherited.
TerminalIdentity FromEnvironment(const TerminalEnvironment& env) {
  const std::string_view term = View(env.term);
  TerminalIdentity claim;
  auto is = [&](TerminalKind kind, long version = 0) {
    claim.kind = kind;
    claim.version = version;
    return claim;
  };
  if (StartsWith(term, "screen"))
    return is(Set(env.tmux) ? TerminalKind::kTmux : TerminalKind::kGnuScreen);
  if (StartsWith(term, "tmux")) return is(TerminalKind::kTmux);
  if (term == "linux") return is(TerminalKind::kLinuxConsole);
  if (term == "xterm-kitty") return is(TerminalKind::kKitty);
  if (StartsWith(term, "alacritty")) return is(TerminalKind::kAlacritty);
  if (term == "st" || StartsWith(term, "st-")) return is(TerminalKind::kSt);
  if (StartsWith(term, "mlterm")) return is(TerminalKind::kMlterm);
  if (StartsWith(term, "rxvt-unicode")) return is(TerminalKind::kRxvtUnicode);
  if (StartsWith(term, "konsole"))
    return is(TerminalKind::kKonsole, VersionNumber(View(env.konsole_version)));
  if (StartsWith(term, "foot")) return is(TerminalKind::kFoot);
  if (StartsWith(term, "wezterm")) return is(TerminalKind::kWezTerm);
  if (!StartsWith(term, "xterm")) return {};
  if (Set(env.konsole_version))
    return is(TerminalKind::kKonsole, VersionNumber(View(env.konsole_version)));
  if (Set(env.vte_version)) return is(TerminalKind::kVte, VersionNumber(View(env.vte_version)));
  const std::string_view xterm_version = View(env.xterm_version);
  if (StartsWith(xterm_version, "XTerm("))
    return is(TerminalKind::kXterm, VersionNumber(xterm_version.substr(6)));
  return {};
}

// Whether the answers rule out what the environment claims: the terminal it names would have
// answered otherwise. (An answer that names a terminal has been taken already.) A multiplexer
// named by TERM alone stays: what is known of them only takes colours away (GNU screen's
// 24-bit codes), so an answer that names nobody is no reason to give them back.
bool Contradicts(const TerminalAnswers& answers, const TerminalIdentity& claim) {
  if (!answers.Answered()) return false;  // silence tells nothing
  const auto& [model, version, third] = answers.secondary_parameters;
  switch (claim.kind) {
    case TerminalKind::kXterm:
      // xterm's DA2 gives its patch level; since 354 it also answers XTVERSION, with its name.
      if (answers.secondary && version != claim.version) return true;
      return !answers.version.empty() || claim.version >= kFirstXtermWithVersion;
    case TerminalKind::kVte: return answers.secondary && version != claim.version;
    // rxvt-unicode answers DA2 with a model of its own, which would have named it; st and the
    // Linux console do not answer DA2 at all.
    case TerminalKind::kRxvtUnicode:
    case TerminalKind::kSt:
    case TerminalKind::kLinuxConsole: return answers.secondary;
    default: return false;
  }
}

}  // namespace

std::string_view TerminalName(TerminalKind kind) {
  switch (kind) {
    case TerminalKind::kUnknown: break;
    case TerminalKind::kXterm: return "xterm";
    case TerminalKind::kVte: return "VTE";
    case TerminalKind::kKitty: return "kitty";
    case TerminalKind::kFoot: return "foot";
    case TerminalKind::kWezTerm: return "WezTerm";
    case TerminalKind::kKonsole: return "Konsole";
    case TerminalKind::kAlacritty: return "Alacritty";
    case TerminalKind::kRxvtUnicode: return "rxvt-unicode";
    case TerminalKind::kSt: return "st";
    case TerminalKind::kMlterm: return "mlterm";
    case TerminalKind::kTmux: return "tmux";
    case TerminalKind::kGnuScreen: return "GNU screen";
    case TerminalKind::kLinuxConsole: return "the Linux console";
  }
  return "an unknown terminal";
}

int TerminalAnswers::PaletteEntriesAnswered() const {
  return static_cast<int>(std::count_if(palette.begin(), palette.end(),
                                        [](const std::string& s) { return !s.empty(); }));
}

bool IsPaletteColour(std::string_view colour) {
  if (!StartsWith(colour, "rgb:")) return false;
  colour.remove_prefix(4);
  for (int group = 0; group < 3; ++group) {
    std::size_t digits = 0;
    while (digits < colour.size() && IsHexDigit(colour[digits])) ++digits;
    if (digits == 0 || digits > 4) return false;
    colour.remove_prefix(digits);
    if (group < 2) {
      if (colour.empty() || colour[0] != '/') return false;
      colour.remove_prefix(1);
    }
  }
  return colour.empty();
}

void TakeReply(const TerminalReply& reply, TerminalAnswers& answers) {
  std::string_view body = reply.body;
  switch (reply.introducer) {
    case '[':
      // DA1 counts even when it listed more attributes than the decoder keeps.
      if (StartsWith(body, "?") && (!reply.whole || body.back() == 'c')) ++answers.primary_replies;
      if (reply.whole && StartsWith(body, ">") && body.back() == 'c') {
        answers.secondary = true;
        answers.secondary_parameters = Parameters(body.substr(1, body.size() - 2));
      }
      return;
    case 'P':
      // ">|" and the name, in printable ASCII.
      if (reply.whole && StartsWith(body, ">|") &&
          std::all_of(body.begin() + 2, body.end(),
                      [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
        answers.version = std::string(body.substr(2));
      return;
    case ']': {
      // "4;index;colour"
      if (!reply.whole || !StartsWith(body, "4;")) return;
      body.remove_prefix(2);
      const std::optional<long> index = TakeNumber(body);
      if (!index || *index >= kAskedPaletteEntries || body.empty() || body[0] != ';') return;
      body.remove_prefix(1);
      if (IsPaletteColour(body))
        answers.palette[static_cast<std::size_t>(*index)] = std::string(body);
      return;
    }
    default: return;
  }
}

TerminalIdentity IdentifyTerminal(const TerminalAnswers& answers,
                                  const TerminalEnvironment& environment) {
  TerminalIdentity identity = FromAnswers(answers);
  if (identity.kind == TerminalKind::kUnknown) {
    const TerminalIdentity claim = FromEnvironment(environment);
    if (claim.kind != TerminalKind::kUnknown && !Contradicts(answers, claim)) identity = claim;
  }
  identity.answers = answers.Answered();
  return identity;
}

std::string PaletteRestore(const TerminalAnswers& answers, PaletteDialect dialect) {
  if (dialect == PaletteDialect::kLinuxConsole) return std::string(sequences::kResetLinuxPalette);
  std::string resets;
  std::string entries;
  for (int index = 0; index < kAskedPaletteEntries; ++index) {
    const std::string& given = answers.palette[static_cast<std::size_t>(index)];
    if (given.empty()) {
      resets += (resets.empty() ? "\x1b]104;" : ";") + std::to_string(index);
    } else {
      // One entry to a sequence: every terminal takes that.
      entries += "\x1b]4;" + std::to_string(index) + ";" + given + "\x1b\\";
    }
  }
  // Some terminals honour only the one reset, some only the other; the entries given are set
  // after both.
  if (!resets.empty())
    resets += std::string(sequences::kStringTerminator) + std::string(sequences::kResetPalette);
  return resets + entries;
}

}  // namespace ansicomic
