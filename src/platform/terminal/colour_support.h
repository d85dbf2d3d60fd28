// What the terminal can show, and the colour mode and character set chosen from that and the
// --colours option.
//
// terminfo answers what it can: `colors`, `bce`, an alternate screen (`smcup`), direct colour
// (RGB or Tc). It cannot say whether a terminal repaints the cells drawn in a palette colour
// when that entry changes, which palette mode needs, nor whether it gives an entry back on
// OSC 104, nor whether its 24-bit colours come out exactly; kTerminalColours says it for the
// terminals that were tried, which terminal_identity.h tells apart.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_identity.h"

namespace ansicomic {

// What a terminal does with palette changes (OSC 4).
enum class PaletteChanges : std::uint8_t {
  kRepaint,   // the cells drawn in the entry take its new colour
  kIgnored,   // it answers OSC 4 queries, but a change shows nowhere
  kDropped,   // it passes no OSC 4 on
  kNotKnown,  // not tried
};

// How a terminal shows 24-bit colours (SGR 38;2 and 48;2).
enum class TrueColour : std::uint8_t {
  kExact,
  kNear,         // a few colours come out as a near one, a level or two off
  kWrong,        // colours, or the sequences, come out wrong: `true_colour_fault` says how
  kAsAnnounced,  // as COLORTERM or terminfo say
};

struct TerminalColours {
  TerminalKind kind;
  PaletteChanges palette_changes;
  bool resets_indexed;    // OSC 104 ; n gives entry n back
  bool resets_all;        // a bare OSC 104 gives every entry back
  bool first_entry_only;  // of an OSC 4 with several entries, it takes only the first
  TrueColour true_colour;
  long true_colour_from;               // from this version on (50000: 5.0), as announced
  std::string_view true_colour_fault;  // "misreads 24-bit colour codes"
  std::string_view found_out;          // how all that was established
};
extern const std::span<const TerminalColours> kTerminalColours;

// The row of `kind`; the row of kUnknown for a terminal that was not tried.
const TerminalColours& ColoursOf(TerminalKind kind);

// terminfo's answers for TERM.
struct TerminfoTraits {
  bool found = false;  // without an entry: 256 colours, bce and an alternate screen assumed
  int colours = 256;
  bool back_colour_erase = true;
  bool alternate_screen = true;
  bool direct_colour = false;
};
TerminfoTraits ReadTerminfo(const char* term, int output_fd);

enum class ColourChoice : std::uint8_t { kAuto, kPalette, kTrueColour, k256 };

// Each choice's word, as --colours takes it.
inline constexpr std::pair<std::string_view, ColourChoice> kColourChoiceWords[] = {
    {"auto", ColourChoice::kAuto},
    {"palette", ColourChoice::kPalette},
    {"24bit", ColourChoice::kTrueColour},
    {"256", ColourChoice::k256},
};

// "auto", "palette", "24bit" or "256"; nothing for anything else.
std::optional<ColourChoice> ParseColourChoice(std::string_view value);

// COLORTERM is how terminal emulators announce 24-bit colour ("truecolor" or "24bit").
bool ColortermAnnouncesTrueColour(std::string_view colorterm);

struct TerminalSetup {
  RenderOptions render;        // colours, character set and bce; the size is the platform's
  bool clear_on_exit = false;  // no alternate screen: what was drawn must be cleared
  // Palette mode waits for the palette's entries: ask for them (TerminalAnswers::palette), then
  // choose again with the answers.
  bool ask_palette = false;
  std::string palette_restore;  // the bytes that give the terminal its palette back, if set
  std::string warning;          // why the mode asked for cannot be had here; empty if it can
};

// auto, best first: palette mode where the terminal is known to repaint on a palette change,
// answers the start-up queries, and either gave its palette entries or gives them back on
// OSC 104; else 24-bit colour where the terminal draws it right or announces it (COLORTERM,
// except inside GNU screen, which takes it from the outer terminal; or terminfo's RGB or Tc);
// else the 256 colours where terminfo has them; else the standard 8 or 16.
// A forced mode that the terminal is known to get wrong is replaced by the best below it that
// works, with a warning.
TerminalSetup ChooseTerminalSetup(ColourChoice choice, const TerminalIdentity& identity,
                                  const TerminalAnswers& answers,
                                  const TerminalEnvironment& environment,
                                  const TerminfoTraits& terminfo, bool utf8_locale);

}  // namespace ansicomic
