// What the terminal can show, from terminfo and the environment, and the colour mode and
// character set chosen from that and the --colours option.
//
// terminfo answers what it can: `colors`, `bce`, an alternate screen (`smcup`), direct colour
// (RGB or Tc). It cannot say whether a terminal repaints the cells drawn in a palette colour
// when that entry changes, which palette mode needs; kPaletteRepaint says it for the terminals
// that were tried, recognised by what they put in the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/terminal/renderer.h"

namespace ansicomic {

// The variables that tell terminals apart; null where unset.
struct TerminalEnvironment {
  const char* term = nullptr;
  const char* colorterm = nullptr;
  const char* sty = nullptr;            // GNU screen's session
  const char* tmux = nullptr;           // tmux's socket
  const char* xterm_version = nullptr;  // set by xterm
  const char* vte_version = nullptr;    // set by VTE terminals (GNOME Terminal, Tilix, ...)
};

enum class TerminalKind : std::uint8_t { kGnuScreen, kTmux, kLinuxConsole, kVte, kXterm };

// One terminal and whether it repaints on a palette change.
struct PaletteRepaint {
  TerminalKind kind;
  std::string_view terminal;
  bool repaints;
  std::string_view found_out;  // how that was established
};
extern const std::span<const PaletteRepaint> kPaletteRepaint;

// The row of kPaletteRepaint for the terminal the environment describes; null when none fits.
// Multiplexers come first: a terminal's variables leak into the multiplexers run inside it.
const PaletteRepaint* RecogniseTerminal(const TerminalEnvironment& environment);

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
  RenderOptions render;            // colours, character set and bce; the size is the platform's
  bool clear_on_exit = false;      // no alternate screen: what was drawn must be cleared
  std::string_view palette_reset;  // the bytes that give the terminal its palette back, if set
};

// auto: palette mode where the terminal is known to repaint, else 24-bit colour where it is
// announced (COLORTERM, except inside GNU screen, which takes it from the outer terminal without
// understanding 24-bit codes; or terminfo's RGB or Tc), else the 256 colours where terminfo has
// them, else the standard 8 or 16.
TerminalSetup ChooseTerminalSetup(ColourChoice choice, const TerminalEnvironment& environment,
                                  const TerminfoTraits& terminfo, bool utf8_locale);

}  // namespace ansicomic
