// What the interpreter's parts share and its callers do not see: the character output (emit.cpp),
// the parser (feed.cpp) and the commands (commands.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ansi/ansi.h"
#include "console/short_string.h"
#include "platform/frame.h"

namespace ansicomic {

inline constexpr std::uint8_t kAnsiEscape = 27;  // ESC

// The commands' limits are the full screen's, whatever window the console has: pages are shown
// in the full-screen window, and the erase commands set it back themselves.
inline constexpr int kAnsiColumns = kScreenColumns;  // 80
inline constexpr int kAnsiRows = kScreenRows;        // 25

// The bytes that AnsiEmit draws as glyphs outright, and that AnsiFeed with no sequence pending
// hands to it: all but ESC and the control bytes 0 to 13 (which act, or may).
constexpr bool DrawsGlyph(std::uint8_t ch) { return ch > 13 && ch != kAnsiEscape; }

// Character output through the colour state, for ordinary characters and for rejected
// sequences. Before every byte the console's colours become the interpreter's, so colours that
// other code set on the console never leak into interpreted text.
void AnsiEmit(std::uint8_t ch);
// AnsiEmit for each byte of `text`, first to last.
void AnsiEmitLiteral(std::span<const std::uint8_t> text);
void AnsiEmitLiteral(const ShortString& text);
// AnsiEmit for each of the leading bytes of `text` that DrawsGlyph; returns how many that was.
std::size_t AnsiEmitGlyphs(std::span<const std::uint8_t> text);

// Performs a complete sequence: its command letter, its parameters and the bytes held before the
// letter (ESC, '[' and the parameter bytes), from which a parameter that is too long is shown.
void AnsiDispatch(std::uint8_t cmd, const AnsiParams& params, const ShortString& held);

}  // namespace ansicomic
