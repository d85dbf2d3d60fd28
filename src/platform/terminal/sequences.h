// The control sequences the terminal renderer sends, each as an append to an OutputBuffer and as
// its length in bytes, so the renderer can weigh one way of getting somewhere against another
// without writing either. Numbers are decimal; a parameter that equals its default of 1 is left
// out where the sequence allows it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/terminal/colour_mode.h"
#include "platform/terminal/output_buffer.h"

namespace ansicomic::sequences {

inline constexpr std::string_view kSynchronizedBegin = "\x1b[?2026h";
inline constexpr std::string_view kSynchronizedEnd = "\x1b[?2026l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kEraseToLineEnd = "\x1b[K";

// Palette entries: OSC 4 ; index ; rgb:rr/gg/bb (more pairs may follow) ST, and its reset of all
// entries, OSC 104; the Linux console's ESC ] P n rrggbb (n one hex digit) and ESC ] R.
inline constexpr std::string_view kSetPaletteBegin = "\x1b]4";
inline constexpr std::string_view kStringTerminator = "\x1b\\";
inline constexpr std::string_view kResetPalette = "\x1b]104\x1b\\";
inline constexpr std::string_view kResetLinuxPalette = "\x1b]R";
void AppendPaletteEntry(OutputBuffer& out, int index, std::uint32_t colour);  // ";n;rgb:rr/gg/bb"
void AppendLinuxPaletteEntry(OutputBuffer& out, int index, std::uint32_t colour);

int DecimalLength(int value);
void AppendDecimal(OutputBuffer& out, int value);

// CSI n <final>, with n left out when it is 1: cursor forward (C), back (D), up (A), down (B),
// to column (G), to row (d), erase characters (X).
int CountedLength(int count);
void AppendCounted(OutputBuffer& out, int count, char final_byte);

// Cursor position, 1-based.
int CursorPositionLength(int row, int column);
void AppendCursorPosition(OutputBuffer& out, int row, int column);

// The SGR parameters of one colour: 38;2;r;g;b or 48;2;r;g;b for 0xRRGGBB in true colour,
// 38;5;n or 48;5;n for a palette index, 30-37 / 90-97 or 40-47 for one of the 16 standard
// colours (palette mode and kStandard16).
int ColourParameterLength(ColourMode mode, std::uint32_t colour);
void AppendColourParameter(OutputBuffer& out, ColourMode mode, bool foreground,
                           std::uint32_t colour);

// One SGR sequence setting the foreground, the background or both. `reset` puts SGR 0 in
// front, so nothing set before (bold, underline, reverse) stays on.
int ColourSequenceLength(ColourMode mode, bool set_foreground, std::uint32_t foreground,
                         bool set_background, std::uint32_t background);
void AppendColourSequence(OutputBuffer& out, ColourMode mode, bool set_foreground,
                          std::uint32_t foreground, bool set_background, std::uint32_t background,
                          bool reset = false);

}  // namespace ansicomic::sequences
