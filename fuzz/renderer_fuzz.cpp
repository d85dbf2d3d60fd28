// Arbitrary frames through the terminal renderer into libvterm, a real terminal emulator, in any
// colour mode, character set and terminal size, with resizes between them. After every frame the
// terminal must show what the model composes (ComposeCell), cell by cell: glyph, width, colours,
// no attribute left on, the cursor where and as the frame has it; and further:
// - a frame that looks like the one before it sends nothing at all;
// - one byte per cell (no byte above 7Fh) where the character set is not UTF-8;
// - no erase where the terminal does not erase in colour (no bce);
// - a terminal below 80x25 gets nothing;
// - everything sent since the last Invalidate shows the frame on a fresh terminal too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/renderer.h"
#include "renderer_model.h"
#include "video/dac.h"
#include "vterm_terminal.h"

namespace {

using namespace ansicomic;
using ansicomic::testing::VtermTerminal;

constexpr int kMostFrames = 16;

void Require(bool holds, const char* what, const std::string& detail = "") {
  if (holds) return;
  std::fprintf(stderr, "renderer_fuzz: %s\n%s", what, detail.c_str());
  std::abort();
}

std::uint8_t Byte(FuzzedDataProvider& input) { return input.ConsumeIntegral<std::uint8_t>(); }

int CellIndex(FuzzedDataProvider& input) {
  return input.ConsumeIntegralInRange(0, kScreenColumns * kScreenRows - 1);
}

// One change of the kinds the show makes: cells, a run of one attribute, palette entries, the
// cursor, the blink phase; or the whole screen from a short pattern. True for a resize.
bool Change(FuzzedDataProvider& input, Frame& frame, RenderOptions& options) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      for (int n = input.ConsumeIntegralInRange(1, 40); n > 0; --n)
        frame.cells[static_cast<std::size_t>(CellIndex(input))] = Cell{Byte(input), Byte(input)};
      break;
    case 1: {
      const int start = CellIndex(input);
      const int length =
          std::min(input.ConsumeIntegralInRange(1, 160), kScreenColumns * kScreenRows - start);
      const std::uint8_t attr = Byte(input);
      const std::uint8_t glyph = Byte(input);
      for (int i = start; i < start + length; ++i)
        frame.cells[static_cast<std::size_t>(i)] =
            Cell{i % 3 == 0 ? glyph : std::uint8_t{' '}, attr};
      break;
    }
    case 2: {
      const std::string pattern =
          input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(2, 32));
      if (pattern.size() < 2) break;
      for (std::size_t i = 0; i < frame.cells.size(); ++i)
        frame.cells[i] = Cell{static_cast<std::uint8_t>(pattern[(2 * i) % pattern.size()]),
                              static_cast<std::uint8_t>(pattern[(2 * i + 1) % pattern.size()])};
      break;
    }
    case 3:
      for (int n = input.ConsumeIntegralInRange(1, 8); n > 0; --n) {
        DacEntry& entry =
            input.ConsumeBool()
                ? frame.dac[DacIndexForColour(input.ConsumeIntegralInRange<std::uint8_t>(0, 15))]
                : frame.dac[Byte(input)];
        entry = DacEntry{static_cast<std::uint8_t>(Byte(input) % 64),
                         static_cast<std::uint8_t>(Byte(input) % 64),
                         static_cast<std::uint8_t>(Byte(input) % 64)};
      }
      break;
    case 4:
      frame.cursor_shape = input.ConsumeBool() ? kHiddenCursorShape : kRestoredCursorShape;
      frame.cursor_column = input.ConsumeIntegralInRange(1, kScreenColumns);
      frame.cursor_row = input.ConsumeIntegralInRange(1, kScreenRows);
      break;
    case 5: options.blink_phase_on = !options.blink_phase_on; break;
    case 6:
      options.terminal_rows = input.ConsumeIntegralInRange(20, 40);
      options.terminal_columns = input.ConsumeIntegralInRange(70, 120);
      return true;
    default: break;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  RenderOptions options;
  options.colour_mode = input.PickValueInArray({ColourMode::kTrueColour, ColourMode::kPalette256,
                                                ColourMode::kStandard16, ColourMode::kPalette});
  options.character_set = input.ConsumeBool() ? CharacterSet::kUtf8 : CharacterSet::kAscii;
  options.back_colour_erase = input.ConsumeBool();
  const bool auto_wrap = input.ConsumeBool();
  options.terminal_rows = input.ConsumeIntegralInRange(25, 40);
  options.terminal_columns = input.ConsumeIntegralInRange(80, 120);

  // A terminal that an earlier program left with text, attributes on and the cursor elsewhere.
  VtermTerminal terminal(options.terminal_rows, options.terminal_columns);
  terminal.Feed("\x1b[1;4;7mleft over\x1b[5;5H");
  if (!auto_wrap) terminal.Feed("\x1b[?7l");  // as the terminal back end sets it
  TerminalRenderer renderer;
  renderer.Invalidate();
  OutputBuffer out;
  std::string since_invalidate;
  Frame frame = BlankDisplay();
  frame.cursor_shape = kRestoredCursorShape;
  bool shown_before = false;  // the terminal shows the frame before this one

  for (int n = 0; n < kMostFrames && input.remaining_bytes() > 0; ++n) {
    const Frame before = frame;
    const RenderOptions options_before = options;
    if (Change(input, frame, options)) {
      terminal.Resize(options.terminal_rows, options.terminal_columns);
      renderer.Invalidate();
      since_invalidate.clear();
      shown_before = false;
    }
    out.Clear();
    renderer.Render(frame, options, out);
    const std::string_view bytes = out.View();
    terminal.Feed(bytes);
    since_invalidate += bytes;
    if (options.terminal_rows < kScreenRows || options.terminal_columns < kScreenColumns) {
      Require(bytes.empty(), "a terminal below 80x25 got bytes");
      shown_before = false;
      continue;
    }
    if (shown_before && fuzzing::LookAlike(before, options_before, frame, options))
      Require(bytes.empty(), "a frame that looks like the last one sent bytes");
    if (options.character_set == CharacterSet::kAscii)
      for (const char byte : bytes) Require((byte & 0x80) == 0, "a byte above 7Fh in ASCII");
    if (!options.back_colour_erase)
      Require(!fuzzing::ErasesCharactersOrLines(bytes), "an erase without bce");
    Require(fuzzing::Differences(terminal, frame, options).empty(),
            "the terminal does not show the frame", fuzzing::Differences(terminal, frame, options));
    shown_before = true;
  }
  if (shown_before) {
    VtermTerminal fresh(options.terminal_rows, options.terminal_columns);
    fresh.Feed(since_invalidate);
    Require(fuzzing::Differences(fresh, frame, options).empty(),
            "a fresh terminal does not show the frame from the bytes since Invalidate",
            fuzzing::Differences(fresh, frame, options));
  }
  return 0;
}
