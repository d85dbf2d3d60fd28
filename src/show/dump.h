// A plain-text picture of the emulated display and the interpreter, for artists checking a page
// and for golden-screen tests:
//   cursor X Y
//   state fg=F bg=B bold=0|1 blink=0|1 reverse=0|1 dirty=0|1 pending=N saved=ROW,COL
//   textattr HH
//   [palette saved|black|other]      (with DumpExtras::kShow)
//   [cursor-shape hidden|visible]
//   text
//   25 rows of 80 cells as UTF-8 (code page 437 glyphs)
//   attr
//   25 rows of 80 attribute bytes as upper-case hex
#pragma once

#include <string>

#include "platform/frame.h"

namespace ansicomic {

enum class DumpExtras : bool { kNone, kShow };

// Dumps `display` with the console's cursor, TextAttr and the interpreter's state.
std::string DumpState(const Frame& display, DumpExtras extras = DumpExtras::kNone);

}  // namespace ansicomic
