#include "platform/terminal/colour_support.h"

#include <array>
#include <cstring>

#include "platform/terminal/sequences.h"

// terminfo's header defines macros named after every capability; it stays in this file.
#include <term.h>

namespace ansicomic {

namespace {

using enum TerminalKind;
using enum PaletteChanges;
using enum TrueColour;

// tools/palette-repaint-check.sh tried each terminal under Xvfb: the repaint (a block in colour
// 1, entry 1 set to green, a second block), the resets (--reset=indexed, --reset=bare) and the
// 24-bit colours (--true-colour); tools/terminal-replies.sh recorded the answers. Konsole,
// xfce4-terminal and GNOME Terminal ran under dbus-run-session, tmux and screen inside xterm.
// docs/terminals.md has the results.
// clang-format off
constexpr TerminalColours kRows[] = {
    {kUnknown, kNotKnown, true, true, true, kAsAnnounced, 0, "",
     "not tried: palette mode only when asked for, with each entry in a sequence of its own"},
    {kXterm, kRepaint, true, true, false, kExact, 0, "",
     "xterm 379: check script; the Xvfb test photographs the show's fades and the palette it "
     "gives back"},
    {kVte, kRepaint, true, true, false, kExact, 0, "",
     "GNOME Terminal 3.46 and xfce4-terminal 1.0.4 (VTE 0.70): check script"},
    {kKitty, kRepaint, true, true, false, kExact, 0, "", "kitty 0.26.5: check script"},
    {kFoot, kNotKnown, true, true, true, kAsAnnounced, 0, "", "not tried"},
    {kWezTerm, kNotKnown, true, true, true, kAsAnnounced, 0, "", "not tried"},
    {kKonsole, kIgnored, true, true, false, kExact, 0, "",
     "Konsole 22.12.3: check script; it answers OSC 4 queries, but both blocks stay red"},
    {kAlacritty, kRepaint, true, true, false, kExact, 0, "", "Alacritty 0.11: check script"},
    {kRxvtUnicode, kRepaint, false, false, false, kWrong, 0,
     "draws black in 24-bit colour as a dark grey",
     "rxvt-unicode 9.30: check script, which gives back no entry on either OSC 104; the "
     "show's 24-bit photographs have its black cells in (4,4,4)"},
    {kSt, kRepaint, true, false, true, kExact, 0, "",
     "st 0.9: check script; of OSC 4 ; 1 ; .. ; 2 ; .. it takes entry 1 only"},
    {kMlterm, kRepaint, true, false, false, kNear, 0, "",
     "mlterm 3.9.0: check script; 24-bit (170,170,170) shows as (168,168,168)"},
    {kTmux, kRepaint, true, true, false, kAsAnnounced, 0, "",
     "tmux 3.3a in xterm: check script, and the show photographed as the Xvfb test does it; it "
     "answers no OSC 4 query"},
    {kGnuScreen, kDropped, true, true, false, kWrong, 50000,
     "misreads 24-bit colour codes before version 5.0",
     "screen 4.9.0 in xterm: check script, both blocks stay red, and no 24-bit colour is "
     "drawn"},
    {kLinuxConsole, kNotKnown, true, true, false, kAsAnnounced, 0, "",
     "not run here; by the kernel's code: ESC ] P rewrites the console's colour map, which in "
     "VGA text mode (the DAC) shows at once, but which fbcon on a true-colour framebuffer, "
     "today's usual console, only uses for what it draws next"},
};
// clang-format on

bool Announced(std::string_view value) { return ColortermAnnouncesTrueColour(value); }

std::string_view ModeName(ColourMode mode, int standard_colours) {
  switch (mode) {
    case ColourMode::kTrueColour: return "24-bit colour";
    case ColourMode::kPalette256: return "the 256 colours";
    case ColourMode::kStandard16:
      return standard_colours == 8 ? "the 8 standard colours" : "the 16 standard colours";
    case ColourMode::kPalette: return "palette mode";
  }
  return "";
}

// How 24-bit colour comes out in this terminal, at its version.
TrueColour TrueColourOf(const TerminalColours& row, const TerminalIdentity& identity) {
  if (row.true_colour == kWrong && row.true_colour_from > 0 &&
      identity.version >= row.true_colour_from)
    return kAsAnnounced;
  return row.true_colour;
}

}  // namespace

const std::span<const TerminalColours> kTerminalColours = kRows;

const TerminalColours& ColoursOf(TerminalKind kind) {
  for (const TerminalColours& row : kRows)
    if (row.kind == kind) return row;
  return kRows[0];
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

TerminalSetup ChooseTerminalSetup(ColourChoice choice, const TerminalIdentity& identity,
                                  const TerminalAnswers& answers, const TerminalEnvironment& env,
                                  const TerminfoTraits& terminfo, bool utf8_locale) {
  TerminalSetup setup;
  RenderOptions& render = setup.render;
  const TerminalColours& row = ColoursOf(identity.kind);
  const bool inside_screen = identity.kind == kGnuScreen;
  const bool linux_console = identity.kind == kLinuxConsole;
  render.character_set = utf8_locale ? CharacterSet::kUtf8 : CharacterSet::kAscii;
  render.back_colour_erase = terminfo.back_colour_erase;
  render.palette_dialect = linux_console          ? PaletteDialect::kLinuxConsole
                           : row.first_entry_only ? PaletteDialect::kOsc4EachEntry
                                                  : PaletteDialect::kOsc4;
  // terminfo's entries of 8 colours (xterm, screen, linux, rxvt, putty, tmux) do not list the
  // bright foregrounds of SGR 90-97, but the terminals show them (GNU screen 4.9 passes them
  // on, checked in xterm): the 16 standard foregrounds, 8 backgrounds.
  render.standard_colours = 16;
  // GNU screen leaves the alternate screen off unless its user turns it on.
  setup.clear_on_exit = !terminfo.alternate_screen || inside_screen;

  const bool announced = terminfo.direct_colour ||
                         (!inside_screen && env.colorterm != nullptr && Announced(env.colorterm));
  const TrueColour how = TrueColourOf(row, identity);
  const bool true_colour = how == kExact || how == kNear || (how == kAsAnnounced && announced);
  // The best mode without the palette's, from `from` down.
  auto best_from = [&](ColourMode from) {
    if (from == ColourMode::kTrueColour && true_colour) return ColourMode::kTrueColour;
    if (from != ColourMode::kStandard16 && terminfo.colours >= 256) return ColourMode::kPalette256;
    return ColourMode::kStandard16;
  };
  // No palette to wait for: asked already, or no answer can come (the Linux console has none).
  const bool palette_settled = answers.palette_asked || !identity.answers || linux_console;
  // Palette mode can be given back: every entry was given, or one of the two OSC 104 that go
  // before the given ones brings the others back.
  const bool restorable = answers.PaletteEntriesAnswered() == kAskedPaletteEntries ||
                          row.resets_indexed || row.resets_all;
  auto refuse = [&](std::string_view option, std::string_view why, ColourMode instead) {
    setup.warning = std::string("--colours=") + std::string(option) + " does not work in " +
                    std::string(TerminalName(identity.kind)) + ", which " + std::string(why) +
                    "; using " + std::string(ModeName(instead, render.standard_colours)) +
                    " instead";
    return instead;
  };

  switch (choice) {
    case ColourChoice::kPalette:
      if (row.palette_changes == kIgnored) {
        render.colour_mode =
            refuse("palette", "ignores palette changes", best_from(ColourMode::kTrueColour));
      } else if (row.palette_changes == kDropped) {
        render.colour_mode =
            refuse("palette", "drops palette changes", best_from(ColourMode::kTrueColour));
      } else {
        render.colour_mode = ColourMode::kPalette;
      }
      break;
    case ColourChoice::kTrueColour:
      if (how == kWrong) {
        render.colour_mode =
            refuse("24bit", row.true_colour_fault, best_from(ColourMode::kPalette256));
      } else {
        render.colour_mode = ColourMode::kTrueColour;
      }
      break;
    case ColourChoice::k256: render.colour_mode = ColourMode::kPalette256; break;
    case ColourChoice::kAuto:
      // Palette mode only for a terminal that answered: one that says nothing may be any
      // terminal at all, whatever the environment claims.
      if (row.palette_changes == kRepaint && identity.answers && (!palette_settled || restorable))
        render.colour_mode = ColourMode::kPalette;
      else
        render.colour_mode = best_from(ColourMode::kTrueColour);
      break;
  }
  if (render.colour_mode == ColourMode::kPalette) {
    setup.ask_palette = !palette_settled;
    setup.palette_restore = PaletteRestore(answers, render.palette_dialect);
  }
  return setup;
}

}  // namespace ansicomic
