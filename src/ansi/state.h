// What the interpreter's two halves, the character output and the parser, share besides the
// public AnsiState.
#pragma once

#include <cstdint>

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/frame.h"

namespace ansicomic {

// The commands' limits are the full screen's, whatever window the console has: pages are shown
// in the full-screen window, and the erase commands set it back themselves.
inline constexpr int kAnsiColumns = kScreenColumns;  // 80
inline constexpr int kAnsiRows = kScreenRows;        // 25

inline constexpr int kTabStopEvery = 8;  // tab stops at columns 8, 16, ... 72

// TextAttr as TextColor(fg) and then TextBackground(bg) leave it. They take the low byte of each
// and between them set every bit of TextAttr, so the result does not depend on what it was.
constexpr std::uint8_t AttrForColours(std::int16_t fg, std::int16_t bg) {
  return WithTextBackground(WithTextColor(0, static_cast<std::uint8_t>(fg & 0xFF)),
                            static_cast<std::uint8_t>(bg & 0xFF));
}

// Stores the interpreter's colours, and the attribute that goes with them.
inline void SetColours(std::int16_t fg, std::int16_t bg) {
  Ansi.FgColor = fg;
  Ansi.BgColor = bg;
  Ansi.EmitAttr = AttrForColours(fg, bg);
}

}  // namespace ansicomic
