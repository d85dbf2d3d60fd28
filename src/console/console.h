// The PC text console that everything draws with: an 80x25 screen of cells, an output window,
// a cursor, the current attribute `TextAttr`, a keyboard queue, a millisecond delay and a tone.
//
// Plain functions over module state, as the console of a DOS program: there is exactly one
// console. Coordinates are 1-based and relative to the current window. Nothing is reported as an
// error: a position outside the window is ignored and text output cannot fail.
//
// The console reaches the outside world only through the Platform handed to ConsoleInit. It
// presents the frame before every wait (Delay, KeyPressed, ReadKey) and at the program's end, so
// what a write call writes is on the screen before any time passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/short_string.h"
#include "platform/frame.h"
#include "platform/platform.h"

namespace ansicomic {

// Thrown by the console to end the program (a break request); caught by RunProgram.
struct ProgramExit {
  int code = 0;
};

// The console's current attribute: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
extern std::uint8_t TextAttr;

// Takes over `platform` with `display` as the screen's contents at start: the window becomes the
// whole screen, the cursor stays where `display` has it, and TextAttr becomes the attribute of
// the cell under the cursor with bit 7 cleared. Any earlier key queue or break request is gone.
void ConsoleInit(Platform& platform, const Frame& display);

// The display state that the console presents; the video module writes its DAC and cursor shape.
Frame& ConsoleDisplay();

// The output window in screen positions, edges included.
struct WindowRect {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};
const WindowRect& CurrentWindow();

void GotoXY(std::uint8_t x, std::uint8_t y);
std::uint8_t WhereX();
std::uint8_t WhereY();
void Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
void ClrScr();
void ClrEol();
// `attr` as TextColor and TextBackground change TextAttr: for callers that work an attribute out
// without setting it. Colours from 16 on are (colour and 15) blinking; below 16, colour and 15 is
// the colour itself.
constexpr std::uint8_t WithTextColor(std::uint8_t attr, std::uint8_t colour) {
  return static_cast<std::uint8_t>((attr & 112) | (colour & 15) | (colour >= 16 ? 128 : 0));
}
constexpr std::uint8_t WithTextBackground(std::uint8_t attr, std::uint8_t colour) {
  return static_cast<std::uint8_t>((attr & 0x8F) | ((colour & 7) << 4));
}
// Defined here so that a caller setting both colours before every character lets the compiler
// see that the old TextAttr no longer matters.
inline void TextColor(std::uint8_t colour) { TextAttr = WithTextColor(TextAttr, colour); }
inline void TextBackground(std::uint8_t colour) { TextAttr = WithTextBackground(TextAttr, colour); }

// The state behind the inline common case of WriteChar below; nothing else outside
// console.cpp touches it.
namespace console_state {
extern Frame display;
extern WindowRect window;
extern bool break_requested;
}  // namespace console_state

void WriteCharInFull(std::uint8_t ch);

// Writes one byte (the control bytes CR, LF, BS and BEL act). An ordinary byte left of the
// window's right edge with no break request pending, the innermost step of drawing every page,
// is handled here inline; everything else, wrapping and scrolling included, in WriteCharInFull.
inline void WriteChar(std::uint8_t ch) {
  Frame& display = console_state::display;
  if (ch > 13 && !console_state::break_requested &&
      display.cursor_column < console_state::window.right) {
    display.At(display.cursor_column, display.cursor_row) = Cell{ch, TextAttr};
    ++display.cursor_column;
  } else {
    WriteCharInFull(ch);
  }
}
// WriteChar for each byte, first to last. Runs of ordinary bytes go into the row at once.
void WriteText(std::span<const std::uint8_t> text);
// WriteChar for each of the leading bytes of `text` that are ordinary characters (above 13)
// other than `stop`; returns how many that was. For callers that give some bytes a meaning of
// their own, as the interpreter does ESC.
std::size_t WriteGlyphs(std::span<const std::uint8_t> text, std::uint8_t stop);
void WriteText(const ShortString& text);
void WriteText(std::string_view text);
void WriteLine();

void Delay(std::uint16_t ms);
// The sum of the lengths of every Delay since ConsoleInit: the time the program meant to pass,
// against which a back end's timing is measured.
PlatformTime DelaySum();
// The platform's clock: the show's time now, for telling when something came on the screen.
PlatformTime ConsoleClock();
void Sound(std::uint16_t freq_hz);
void NoSound();

bool KeyPressed();
std::uint8_t ReadKey();

// Whether a key waits in the queue, without presenting or taking input: for tools that watch
// the show from a platform hook.
bool KeyQueued();

// Runs `body` as the program: returns its exit code, 0 when it returns normally, 255 when a
// break request ended it. At the end a pending break request is acted on and the frame presented.
template <typename Body>
int RunProgram(Body&& body);

// The program's end: acts on a pending break request (throws ProgramExit), then presents.
void ConsoleAtExit();

template <typename Body>
int RunProgram(Body&& body) {
  try {
    body();
    ConsoleAtExit();
    return 0;
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace ansicomic
