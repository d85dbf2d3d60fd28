/*
 * Builds the dump in one string from two sources: cursor, interpreter state and TextAttr are read
 * from globals, while palette, cursor shape and cells come from the frame passed in. They describe
 * the same moment only if that frame is the console's current screen.
 */
#include "show/dump.h"

#include <algorithm>
#include <cstdio>

#include "ansi/ansi.h"
#include "console/console.h"
#include "show/pages.h"
#include "vga/cp437.h"

namespace ansicomic {

namespace {

const char* PaletteName(const DacPalette& dac) {
  // Tested before black, so while SavedPalette is itself all zero, as before start-up fills it, a
  // black display reports "saved".
  if (dac == SavedPalette) return "saved";
  if (std::all_of(dac.begin(), dac.end(), [](DacEntry e) { return e == DacEntry{}; }))
    return "black";
  return "other";
}

}  // namespace

std::string DumpState(const Frame& display, DumpExtras extras) {
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "cursor %d %d\n", WhereX(), WhereY());
  out += line;
  std::snprintf(line, sizeof line,
                "state fg=%d bg=%d bold=%d blink=%d reverse=%d dirty=%d pending=%zu saved=%d,%d\n",
                Ansi.FgColor, Ansi.BgColor, Ansi.BoldOn, Ansi.BlinkOn, Ansi.ReverseOn,
                Ansi.ColorDirty, Ansi.EscBuffer.size(), Ansi.SavedRow, Ansi.SavedCol);
  out += line;
  std::snprintf(line, sizeof line, "textattr %02X\n", TextAttr);
  out += line;
  if (extras == DumpExtras::kShow) {
    out += "palette ";
    out += PaletteName(display.dac);
    out += "\ncursor-shape ";
    out += display.cursor_shape.Visible() ? "visible\n" : "hidden\n";
  }
  out += "text\n";
  for (int row = 1; row <= kScreenRows; ++row) {
    // Rows are 80 characters but can be more bytes, since a glyph may take several in UTF-8.
    for (int column = 1; column <= kScreenColumns; ++column)
      out += Cp437ToUtf8(display.At(column, row).ch);
    out += '\n';
  }
  out += "attr\n";
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Zero-padded, so attribute 7 gives "07" and each row is 160 digits without separators.
      std::snprintf(line, sizeof line, "%02X", display.At(column, row).attr);
      out += line;
    }
    out += '\n';
  }
  return out;
}

}  // namespace ansicomic
