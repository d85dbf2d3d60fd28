#include "platform/terminal/colour_support.h"

#include <array>
#include <cstring>

#include "platform/terminal/sequences.h"

// terminfo's header defines macros named after every capability; it stays in this file.
#include <term.h>

namespace ansicomic {

namespace {

bool StartsWith(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).substr(0, prefix.size()) == prefix;
}
bool Set(const char* variable) { return variable != nullptr && *variable != '\0'; }

// tools/palette-repaint-check.sh draws a block in colour 1, sets entry 1 to green with OSC 4 and
// draws a second block, then takes a screenshot under Xvfb; docs/terminals.md has the results.
constexpr std::array<PaletteRepaint, 5> kRows = {{
    {TerminalKind::kGnuScreen, "GNU screen", false,
     "check script: screen 4.9 in xterm drops OSC 4, both blocks stay red"},
    {TerminalKind::kTmux, "tmux", true,
     "check script: tmux 3.3a in xterm, the first block turns green too"},
    {TerminalKind::kLinuxConsole, "Linux console", false,
     "not run here; by the kernel's code: ESC ] P rewrites the console's colour map, which in VGA "
     "text mode (the DAC) shows at once, but which fbcon on a true-colour framebuffer, today's "
     "usual console, only uses for what it draws next"},
    {TerminalKind::kVte, "VTE", true,
     "check script: GNOME Terminal 3.46 (VTE 0.70), the first block turns green"},
    {TerminalKind::kXterm, "xterm", true,
     "check script: xterm 379, the first block turns green; the Xvfb test screenshots a fade"},
}};

const PaletteRepaint* Row(TerminalKind kind) {
  for (const PaletteRepaint& row : kRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

const std::span<const PaletteRepaint> kPaletteRepaint = kRows;

const PaletteRepaint* RecogniseTerminal(const TerminalEnvironment& env) {
  if (Set(env.sty) || StartsWith(env.term, "screen")) {
    // tmux also calls itself screen in older setups; its own variable tells.
    if (!Set(env.sty) && Set(env.tmux)) return Row(TerminalKind::kTmux);
    return Row(TerminalKind::kGnuScreen);
  }
  if (Set(env.tmux) || StartsWith(env.term, "tmux")) return Row(TerminalKind::kTmux);
  if (env.term != nullptr && std::string_view(env.term) == "linux")
    return Row(TerminalKind::kLinuxConsole);
  if (Set(env.vte_version)) return Row(TerminalKind::kVte);
  if (Set(env.xterm_version)) return Row(TerminalKind::kXterm);
  return nullptr;
}

// RGB is ncurses' own name for direct colour (a flag in xterm-direct, a number elsewhere); Tc is
// the flag tmux made popular.
TerminfoTraits ReadTerminfo(const char* term, int output_fd) {
  TerminfoTraits traits;
  int error = 0;
  if (term == nullptr || setupterm(term, output_fd, &error) != 0) return traits;  // 0 is OK
  traits.found = true;
  traits.colours = tigetnum("colors");
  traits.back_colour_erase = tigetflag("bce") > 0;
  const char* enter_alternate = tigetstr("smcup");
  traits.alternate_screen =
      enter_alternate != nullptr && enter_alternate != reinterpret_cast<char*>(-1);
  traits.direct_colour = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || tigetflag("Tc") > 0;
  del_curterm(cur_term);
  return traits;
}

std::optional<ColourChoice> ParseColourChoice(std::string_view value) {
  for (const auto& [word, choice] : kColourChoiceWords)
    if (word == value) return choice;
  return std::nullopt;
}

bool ColortermAnnouncesTrueColour(std::string_view colorterm) {
  return colorterm == "truecolor" || colorterm == "24bit";
}

TerminalSetup ChooseTerminalSetup(ColourChoice choice, const TerminalEnvironment& env,
                                  const TerminfoTraits& terminfo, bool utf8_locale) {
  TerminalSetup setup;
  RenderOptions& render = setup.render;
  const PaletteRepaint* known = RecogniseTerminal(env);
  const bool inside_screen = known != nullptr && known->kind == TerminalKind::kGnuScreen;
  const bool linux_console = known != nullptr && known->kind == TerminalKind::kLinuxConsole;
  render.character_set = utf8_locale ? CharacterSet::kUtf8 : CharacterSet::kAscii;
  render.back_colour_erase = terminfo.back_colour_erase;
  render.palette_dialect = linux_console ? PaletteDialect::kLinuxConsole : PaletteDialect::kOsc4;
  // terminfo's entries of 8 colours (xterm, screen, linux, rxvt, putty, tmux) do not list the
  // bright foregrounds of SGR 90-97, but the terminals show them (GNU screen 4.9 passes them
  // on, checked in xterm): the 16 standard foregrounds, 8 backgrounds.
  render.standard_colours = 16;
  // GNU screen leaves the alternate screen off unless its user turns it on.
  setup.clear_on_exit = !terminfo.alternate_screen || inside_screen;

  const bool true_colour = terminfo.direct_colour || (!inside_screen && env.colorterm != nullptr &&
                                                      ColortermAnnouncesTrueColour(env.colorterm));
  switch (choice) {
    case ColourChoice::kPalette: render.colour_mode = ColourMode::kPalette; break;
    case ColourChoice::kTrueColour: render.colour_mode = ColourMode::kTrueColour; break;
    case ColourChoice::k256: render.colour_mode = ColourMode::kPalette256; break;
    case ColourChoice::kAuto:
      if (known != nullptr && known->repaints)
        render.colour_mode = ColourMode::kPalette;
      else if (true_colour)
        render.colour_mode = ColourMode::kTrueColour;
      else if (terminfo.colours >= 256)
        render.colour_mode = ColourMode::kPalette256;
      else
        render.colour_mode = ColourMode::kStandard16;
      break;
  }
  if (render.colour_mode == ColourMode::kPalette)
    setup.palette_reset = linux_console ? sequences::kResetLinuxPalette : sequences::kResetPalette;
  return setup;
}

}  // namespace ansicomic
