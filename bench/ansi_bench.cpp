// AnsiFeed throughput on a page-like byte mix: mostly text and block graphics, colour changes,
// cursor-forward gaps, and a line end from the console after each line below 80 bytes, as the
// page drawing does. Bytes counted are the bytes fed to the interpreter.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "video/dac.h"

namespace ansicomic {
namespace {

constexpr std::size_t kLineEndBelowBytes = 80;

// One screen of 25 lines in the shape of the show's pages: art rows of block characters with
// colour runs and gaps, text rows, a few full-width rows that wrap by themselves.
std::vector<std::string> PageLines() {
  const std::string esc = "\033[";
  const std::string blocks = "\xDB\xDB\xB2\xB1\xB0 \xDC\xDF";
  std::vector<std::string> lines;
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    if (row % 6 == 0) {
      // A full-width row: 80 visible cells, more than 80 bytes, no line end of its own.
      for (int run = 0; run < 8; ++run) {
        line += esc + (run % 2 ? "1;" : "") + std::to_string(30 + (row + run) % 8) + "m";
        for (int i = 0; i < 10; ++i) line += blocks[static_cast<std::size_t>(i + run) % 8];
      }
    } else if (row % 3 == 0) {
      line = esc + "0;37m  The harbour master counted the boats " + esc + "1mtwice" + esc +
             "0m; one was missing.";
    } else {
      line = esc + std::to_string(40 + row % 8) + ";" + std::to_string(30 + (row * 3) % 8) + "m";
      for (int i = 0; i < 18; ++i) line += blocks[static_cast<std::size_t>(i * row) % 8];
      line += esc + std::to_string(4 + row % 9) + "C";
      line += esc + "1;33m" + "** lamp **" + esc + "0m";
      for (int i = 0; i < 14; ++i) line += blocks[static_cast<std::size_t>(i + row) % 8];
    }
    lines.push_back(line);
  }
  return lines;
}

void BM_AnsiFeedPage(benchmark::State& state) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  const std::vector<std::string> lines = PageLines();
  std::size_t page_bytes = 0;
  for (const std::string& line : lines) page_bytes += line.size();

  for (auto _ : state) {
    GotoXY(1, 1);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      for (char ch : lines[n]) AnsiFeed(static_cast<std::uint8_t>(ch));
      if (n + 1 < lines.size() && lines[n].size() < kLineEndBelowBytes) WriteLine();
    }
    benchmark::DoNotOptimize(ConsoleDisplay().cells.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_bytes));
  state.counters["page_bytes"] = static_cast<double>(page_bytes);
}
BENCHMARK(BM_AnsiFeedPage);

}  // namespace
}  // namespace ansicomic
