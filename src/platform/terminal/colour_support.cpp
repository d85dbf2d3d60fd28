#include "platform/terminal/colour_support.h"

// terminfo's header defines macros named after every capability; it stays in this file.
#include <term.h>

namespace ansicomic {

namespace {

// RGB is ncurses' own name for direct colour (a flag in xterm-direct, a number elsewhere); Tc is
// the flag tmux made popular.
bool TerminfoHasDirectColour(const char* term, int output_fd) {
  int error = 0;
  if (setupterm(term, output_fd, &error) != 0) return false;  // 0 is curses' OK
  const bool direct = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || tigetflag("Tc") > 0;
  del_curterm(cur_term);
  return direct;
}

}  // namespace

bool ColortermAnnouncesTrueColour(std::string_view colorterm) {
  return colorterm == "truecolor" || colorterm == "24bit";
}

ColourMode DetectColourMode(const char* colorterm, const char* term, int output_fd) {
  if (colorterm != nullptr && ColortermAnnouncesTrueColour(colorterm)) {
    return ColourMode::kTrueColour;
  }
  if (term != nullptr && TerminfoHasDirectColour(term, output_fd)) return ColourMode::kTrueColour;
  return ColourMode::kPalette256;
}

}  // namespace ansicomic
