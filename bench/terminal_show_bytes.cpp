// The terminal output of the whole show, in each colour mode: the whole show on the memory back
// end, a key pressed 1.5 s into each key wait (as the recorder does), every present rendered as
// the terminal back end renders it (an 80x25 terminal, the blink phase of the present's time).
// It prints the bytes in all, the presents, and how many of them wrote nothing.
//
//   build/bench/ansicomic_bench_terminal_show_bytes
#include <array>
#include <cstdio>

#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "platform/terminal/renderer.h"
#include "show/script.h"
#include "vga/colour.h"
#include "video/dac.h"

namespace {

using namespace ansicomic;

struct Mode {
  const char* name;
  ColourMode colour_mode;
  CharacterSet character_set;
  PaletteDialect dialect = PaletteDialect::kOsc4;
};

constexpr std::array<Mode, 6> kModes = {{
    {"24-bit", ColourMode::kTrueColour, CharacterSet::kUtf8},
    {"256 colours", ColourMode::kPalette256, CharacterSet::kUtf8},
    {"16 standard colours", ColourMode::kStandard16, CharacterSet::kUtf8},
    {"palette", ColourMode::kPalette, CharacterSet::kUtf8},
    {"palette, C locale", ColourMode::kPalette, CharacterSet::kAscii},
    {"palette, OSC 4 each", ColourMode::kPalette, CharacterSet::kUtf8,
     PaletteDialect::kOsc4EachEntry},
}};

struct Tally {
  TerminalRenderer renderer;
  OutputBuffer out;
  long long bytes = 0;
  long long silent = 0;
};

}  // namespace

int main() {
  std::array<Tally, kModes.size()> tallies{};
  long long presents = 0;
  MemoryPlatform platform;
  Autopilot autopilot({std::chrono::milliseconds(1500), ' '}, {});
  autopilot.Attach(platform, [&](const Frame& frame, MemoryPlatform& at) {
    ++presents;
    for (std::size_t i = 0; i < kModes.size(); ++i) {
      RenderOptions options;
      options.colour_mode = kModes[i].colour_mode;
      options.character_set = kModes[i].character_set;
      options.palette_dialect = kModes[i].dialect;
      options.blink_phase_on = BlinkPhaseOn(at.Now().count());
      Tally& tally = tallies[i];
      tally.out.Clear();
      tally.renderer.Render(frame, options, tally.out);
      tally.bytes += static_cast<long long>(tally.out.Size());
      if (tally.out.Size() == 0) ++tally.silent;
    }
  });
  PlayShow(platform, BlankDisplay());
  std::printf("%-22s %12s %10s %18s\n", "mode", "bytes", "presents", "presents writing 0");
  for (std::size_t i = 0; i < kModes.size(); ++i)
    std::printf("%-22s %12lld %10lld %18lld\n", kModes[i].name, tallies[i].bytes, presents,
                tallies[i].silent);
  return 0;
}
