// AnsiFeed throughput in bytes fed per second, on two screens drawn as the page drawing draws
// them: each line through AnsiFeed, and the console's own line end after each line below 80
// bytes. The "ByteByByte" variants make one AnsiFeed call per byte instead, to the same effect.
//
// - Page: a screen in the shape of the show's pages: lines below 80 bytes that never wrap, mostly
//   line art and text, the SGR parameters 0, 1, 33, 37 and 1;34, cursor-forward gaps, leading
//   tabs. About one byte in six belongs to an escape sequence.
// - ColourDense: art that changes colour every six cells, about half of its bytes in sequences;
//   the parser and the SGR command dominate here.
// - Libvterm: the same two screens fed to libvterm's screen (80x25, bytes as 8-bit characters),
//   ESC[H for the return home and CR LF for each line end: the peer, measured in the same run.
// - ClrScr: the console's clear of the full-screen window (every page starts with one) and of a
//   window narrower than the screen, as ESC[2J and form feed meet it.
//
// The "/iterations:" variants run a fixed number of times, for instruction counts under
// callgrind (docs/performance.md has the command).
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "video/dac.h"

namespace ansicomic {
namespace {

constexpr std::size_t kLineEndBelowBytes = 80;
const std::string kEsc = "\033[";
const std::string kShades = "\xDB\xB2\xB1\xB0\xDC\xDF\xC4\xB3\xDA\xBF\xC0\xD9\xD0\xD2\xCF\xFD";

std::string Art(int length, int seed) {
  std::string art;
  for (int i = 0; i < length; ++i)
    art += (i * 7 + seed) % 5 == 0 ? ' ' : kShades[static_cast<std::size_t>(i * 3 + seed) % 16];
  return art;
}

std::vector<std::string> ShowLikePage() {
  std::vector<std::string> lines;
  for (int row = 1; row <= 12; ++row)
    lines.push_back(std::string(" ").append(Art(50 + (row * 13) % 26, row)));
  for (int row = 13; row <= 19; ++row) {
    // A figure in grey and brown with a light-blue note beside it, as the story pictures have.
    lines.push_back(kEsc + "0m" + kEsc + std::to_string(4 + row % 9) + "C" + Art(14, row) + kEsc +
                    "33m" + Art(12, row + 1) + kEsc + "0m" + Art(6, row + 2) + kEsc + "8C" + kEsc +
                    "1;34m\x0E" + kEsc + "0m" + Art(8, row + 3));
  }
  lines.push_back(kEsc + "1m   " + kEsc + "0m" + kEsc + "24C" + kEsc + "1m" +
                  "the lamp was lit at dusk" + kEsc + "0m");
  lines.push_back(std::string(5, '\t').append(Art(20, 3)));
  lines.push_back(std::string(4, '\t').append(Art(30, 4)));
  lines.push_back(std::string(1, '\t').append(Art(58, 5)));
  lines.push_back(kEsc + "37m" + Art(40, 6));
  lines.emplace_back("");
  return lines;
}

std::vector<std::string> ColourDensePage() {
  std::vector<std::string> lines;
  for (int row = 1; row <= 24; ++row) {
    std::string line;
    for (int run = 0; run < 6; ++run) {
      line += kEsc + (run % 2 ? "1;" : "") + std::to_string(30 + (row + run) % 8) + "m";
      line += Art(6, row + run);
      if (run == 3) line += kEsc + std::to_string(2 + row % 5) + "C";
    }
    lines.push_back(line);
  }
  lines.emplace_back("");
  return lines;
}

enum class Feeding { kLines, kByteByByte };

void FeedPage(benchmark::State& state, const std::vector<std::string>& lines, Feeding feeding) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  std::size_t page_bytes = 0;
  for (const std::string& line : lines) page_bytes += line.size();

  for (auto _ : state) {
    GotoXY(1, 1);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (feeding == Feeding::kLines)
        AnsiFeed(
            std::span(reinterpret_cast<const std::uint8_t*>(lines[n].data()), lines[n].size()));
      else
        for (char ch : lines[n]) AnsiFeed(static_cast<std::uint8_t>(ch));
      if (n + 1 < lines.size() && lines[n].size() < kLineEndBelowBytes) WriteLine();
    }
    benchmark::DoNotOptimize(ConsoleDisplay().cells.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page_bytes));
  state.counters["page_bytes"] = static_cast<double>(page_bytes);
}

void BM_AnsiFeedPage(benchmark::State& state) { FeedPage(state, ShowLikePage(), Feeding::kLines); }
void BM_AnsiFeedColourDense(benchmark::State& state) {
  FeedPage(state, ColourDensePage(), Feeding::kLines);
}
void BM_AnsiFeedPageByteByByte(benchmark::State& state) {
  FeedPage(state, ShowLikePage(), Feeding::kByteByByte);
}
void BM_AnsiFeedColourDenseByteByByte(benchmark::State& state) {
  FeedPage(state, ColourDensePage(), Feeding::kByteByByte);
}
BENCHMARK(BM_AnsiFeedPage);
BENCHMARK(BM_AnsiFeedColourDense);
BENCHMARK(BM_AnsiFeedPageByteByByte);
BENCHMARK(BM_AnsiFeedColourDenseByteByByte);
BENCHMARK(BM_AnsiFeedPage)->Iterations(2000);
BENCHMARK(BM_AnsiFeedColourDense)->Iterations(2000);
BENCHMARK(BM_AnsiFeedPageByteByByte)->Iterations(2000);
BENCHMARK(BM_AnsiFeedColourDenseByteByByte)->Iterations(2000);

void FeedLibvterm(benchmark::State& state, const std::vector<std::string>& lines) {
  const std::unique_ptr<VTerm, decltype(&vterm_free)> vterm(vterm_new(kScreenRows, kScreenColumns),
                                                            &vterm_free);
  vterm_set_utf8(vterm.get(), 0);
  VTermScreen* screen = vterm_obtain_screen(vterm.get());
  vterm_screen_reset(screen, 1);
  std::size_t page_bytes = 0;
  for (const std::string& line : lines) page_bytes += line.size();

  for (auto _ : state) {
    vterm_input_write(vterm.get(), "\033[H", 3);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      vterm_input_write(vterm.get(), lines[n].data(), lines[n].size());
      if (n + 1 < lines.size() && lines[n].size() < kLineEndBelowBytes)
        vterm_input_write(vterm.get(), "\r\n", 2);
    }
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
    benchmark::DoNotOptimize(cell);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page_bytes));
  state.counters["page_bytes"] = static_cast<double>(page_bytes);
}

void BM_LibvtermPage(benchmark::State& state) { FeedLibvterm(state, ShowLikePage()); }
void BM_LibvtermColourDense(benchmark::State& state) { FeedLibvterm(state, ColourDensePage()); }
BENCHMARK(BM_LibvtermPage);
BENCHMARK(BM_LibvtermColourDense);

void ClearWindow(benchmark::State& state, std::uint8_t left, std::uint8_t right) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  Window(left, 1, right, 25);
  std::uint8_t attr = 0;
  for (auto _ : state) {
    TextAttr = ++attr;  // a different fill each time, so no clear is a repeat of the last
    ClrScr();
    benchmark::DoNotOptimize(ConsoleDisplay().cells.data());
  }
  state.SetItemsProcessed(state.iterations() * (right - left + 1) * 25);
}

void BM_ClrScrFullScreen(benchmark::State& state) { ClearWindow(state, 1, 80); }
void BM_ClrScrNarrowWindow(benchmark::State& state) { ClearWindow(state, 11, 70); }
BENCHMARK(BM_ClrScrFullScreen);
BENCHMARK(BM_ClrScrNarrowWindow);

}  // namespace
}  // namespace ansicomic
