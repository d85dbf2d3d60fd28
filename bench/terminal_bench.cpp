// The terminal renderer on pages put up as the show does it (faded in), then a whole
// FadeOut(100, 10) and FadeIn(100, 10) of the palette, every present of the memory console
// rendered. It reports
// the bytes written (the first full repaint, per fade step, in total) and the CPU time per frame
// for three ways of bringing a terminal up to date:
//   ours          TerminalRenderer, in 24-bit colour and in 256-colour mode;
//   full repaint  every cell with its colours in every frame;
//   ncurses       the same cells and 24-bit colours through ncurses (xterm-direct), in two ways:
//                 the cells as composed, and with blanks given their background as foreground,
//                 so that ncurses, which cannot know that a blank's foreground is invisible, is
//                 not made to redraw blanks whose foreground alone changed.
//
//   build/bench/ansicomic_bench_terminal --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/ansi.h"
#include "console/console.h"
#include "page_like_art.h"
#include "platform/memory/memory_platform.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/sequences.h"
#include "show/pages.h"
#include "show/present.h"
#include "vga/colour.h"
#include "vga/cp437.h"
#include "video/dac.h"
#include "video/fade.h"

// Last: curses.h defines names that the standard headers use.
#define NCURSES_NOMACROS
#include <curses.h>

namespace ansicomic {
namespace {

// ---------------------------------------------------------------------------------------------
// The frame sequences.

struct Sequence {
  std::vector<Frame> frames;  // the page at full brightness, then one frame per fade step
};

// `page` put up the way the show does it, then faded out and in again; only the presents from
// the page at full brightness on are kept.
Sequence PageThenFade(const ScreenPage& page) {
  SavedPalette = VgaTextPalette();
  Sequence sequence;
  bool recording = false;
  MemoryPlatform platform;
  platform.OnPresent([&](const Frame& frame, MemoryPlatform&) {
    if (recording) sequence.frames.push_back(frame);
  });
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  HideCursor();
  ShowPage(page);
  recording = true;
  Delay(0);  // presents the page as it stands
  FadeOut(100, 10);
  FadeIn(100, 10, SavedPalette);
  return sequence;
}

struct NamedPage {
  const char* name;
  ScreenPage page;
};

// Three pages of made-up art of the kind the show holds, and the show's own first page.
const std::vector<NamedPage>& Pages() {
  static const std::vector<NamedPage> pages = [] {
    FillPages();
    return std::vector<NamedPage>{{"art-1", testing::PageLikeArt(1).Page()},
                                  {"art-2", testing::PageLikeArt(2).Page()},
                                  {"art-3", testing::PageLikeArt(3).Page()},
                                  {"logo-page", LogoPage}};
  }();
  return pages;
}

const Sequence& SequenceFor(std::size_t page) {
  static const std::vector<Sequence> sequences = [] {
    std::vector<Sequence> all;
    for (const NamedPage& named : Pages()) all.push_back(PageThenFade(named.page));
    return all;
  }();
  return sequences[page];
}

// ---------------------------------------------------------------------------------------------
// The ways to write a frame; each returns the bytes it wrote.

class OurRenderer {
 public:
  explicit OurRenderer(ColourMode mode) { options_.colour_mode = mode; }
  void Restart() { renderer_.Invalidate(); }
  std::size_t Write(const Frame& frame) {
    out_.Clear();
    renderer_.Render(frame, options_, out_);
    benchmark::DoNotOptimize(out_.View().data());
    return out_.Size();
  }

 private:
  TerminalRenderer renderer_;
  RenderOptions options_;
  OutputBuffer out_;
};

// Every cell with its colours, row by row: what a renderer that keeps no record would send.
class FullRepaint {
 public:
  void Restart() {}
  std::size_t Write(const Frame& frame) {
    out_.Clear();
    for (int row = 1; row <= kScreenRows; ++row) {
      sequences::AppendCursorPosition(out_, row, 1);
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell cell = frame.At(column, row);
        const CellColours colours = ComposeCell(cell, frame.dac, true);
        sequences::AppendColourSequence(out_, ColourMode::kTrueColour, true,
                                        PackRgb(colours.foreground), true,
                                        PackRgb(colours.background));
        out_.Append(Cp437ToUtf8(colours.glyph_visible ? cell.ch : ' '));
      }
    }
    benchmark::DoNotOptimize(out_.View().data());
    return out_.Size();
  }

 private:
  OutputBuffer out_;
};

// ncurses on a direct-colour terminal description, writing into a memory file (to count) or
// /dev/null (to time). Colours are 0xRRGGBB numbers; each cell gets the colour pair of its
// foreground and background from alloc_pair.
class Ncurses {
 public:
  enum class Blanks : std::uint8_t { kAsComposed, kForegroundIsBackground };

  Ncurses(Blanks blanks, bool count_bytes) : blanks_(blanks) {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    fd_ = count_bytes ? memfd_create("ncurses-output", 0) : -1;
    output_ = fd_ >= 0 ? fdopen(fd_, "w") : std::fopen("/dev/null", "w");
    input_ = std::fopen("/dev/null", "r");
    if (output_ == nullptr || input_ == nullptr) return;
    screen_ = newterm("xterm-direct", output_, input_);
    if (screen_ == nullptr) return;
    start_color();
    curs_set(0);
    Counted();  // the start-up bytes are not part of any frame
  }

  ~Ncurses() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (output_ != nullptr) std::fclose(output_);
    if (input_ != nullptr) std::fclose(input_);
  }

  bool Ready() const { return screen_ != nullptr && COLORS >= 0x1000000; }

  static void Restart() { clearok(curscr, TRUE); }

  std::size_t Write(const Frame& frame) {
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        const Cell cell = frame.At(column + 1, row + 1);
        const CellColours colours = ComposeCell(cell, frame.dac, true);
        int foreground = static_cast<int>(PackRgb(colours.foreground));
        const int background = static_cast<int>(PackRgb(colours.background));
        const char32_t unicode = Cp437ToUnicode(cell.ch);
        const bool glyph_shows =
            colours.glyph_visible && unicode != U' ' && foreground != background;
        if (!glyph_shows && blanks_ == Blanks::kForegroundIsBackground) foreground = background;
        int pair = alloc_pair(foreground, background);
        const wchar_t text[2] = {static_cast<wchar_t>(glyph_shows ? unicode : U' '), 0};
        setcchar(&row_[column], text, A_NORMAL, 0, &pair);
      }
      mvwadd_wchnstr(stdscr, row, 0, row_, kScreenColumns);
    }
    wnoutrefresh(stdscr);
    doupdate();
    return Counted();
  }

 private:
  // The bytes written since the last call, and the memory file emptied.
  std::size_t Counted() {
    std::fflush(output_);
    if (fd_ < 0) return 0;
    const off_t written = lseek(fd_, 0, SEEK_CUR);
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) return 0;
    return written > 0 ? static_cast<std::size_t>(written) : 0;
  }

  Blanks blanks_;
  int fd_ = -1;
  std::FILE* output_ = nullptr;
  std::FILE* input_ = nullptr;
  SCREEN* screen_ = nullptr;
  cchar_t row_[kScreenColumns]{};
};

// ---------------------------------------------------------------------------------------------
// The benchmarks: one run over the sequence counts the bytes, the timed loop repeats it.

struct ByteCounts {
  double repaint = 0;   // the first frame, onto a terminal that shows nothing yet
  double per_step = 0;  // mean over the fade steps
  double max_step = 0;
  double silent_steps = 0;  // fade steps that wrote nothing
  double total = 0;
};

template <typename Writer>
ByteCounts CountBytes(Writer& writer, const Sequence& sequence) {
  ByteCounts counts;
  writer.Restart();
  for (std::size_t n = 0; n < sequence.frames.size(); ++n) {
    const auto bytes = static_cast<double>(writer.Write(sequence.frames[n]));
    counts.total += bytes;
    if (n == 0) {
      counts.repaint = bytes;
      continue;
    }
    counts.max_step = std::max(counts.max_step, bytes);
    if (bytes == 0) ++counts.silent_steps;
  }
  const auto steps = static_cast<double>(sequence.frames.size() - 1);
  counts.per_step = (counts.total - counts.repaint) / steps;
  return counts;
}

double FullRepaintTotal(const Sequence& sequence) {
  FullRepaint full;
  return CountBytes(full, sequence).total;
}

void Report(benchmark::State& state, const ByteCounts& counts, const Sequence& sequence) {
  const auto frames = static_cast<double>(sequence.frames.size());
  state.counters["repaint_B"] = counts.repaint;
  state.counters["step_mean_B"] = counts.per_step;
  state.counters["step_max_B"] = counts.max_step;
  state.counters["silent_steps"] = counts.silent_steps;
  state.counters["total_B"] = counts.total;
  state.counters["vs_full_%"] = 100.0 * counts.total / FullRepaintTotal(sequence);
  state.counters["cpu_per_frame"] = benchmark::Counter(
      frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(Pages()[static_cast<std::size_t>(state.range(0))].name);
}

template <typename Writer>
void Run(benchmark::State& state, Writer& writer, Writer& counter) {
  const Sequence& sequence = SequenceFor(static_cast<std::size_t>(state.range(0)));
  const ByteCounts counts = CountBytes(counter, sequence);
  for (auto _ : state) {
    writer.Restart();
    for (const Frame& frame : sequence.frames) benchmark::DoNotOptimize(writer.Write(frame));
  }
  Report(state, counts, sequence);
}

void BM_Ours(benchmark::State& state) {
  OurRenderer renderer(ColourMode::kTrueColour);
  Run(state, renderer, renderer);
}

void BM_Ours256(benchmark::State& state) {
  OurRenderer renderer(ColourMode::kPalette256);
  Run(state, renderer, renderer);
}

// The same frame again and again after its first repaint: nothing to send, so the time is the
// composition of the 2,000 cells and their comparison with what the terminal shows.
void BM_OursCompose(benchmark::State& state) {
  const Sequence& sequence = SequenceFor(static_cast<std::size_t>(state.range(0)));
  const Frame& frame = sequence.frames[sequence.frames.size() / 4];  // mid fade-out
  OurRenderer renderer(ColourMode::kTrueColour);
  renderer.Write(frame);
  for (auto _ : state) benchmark::DoNotOptimize(renderer.Write(frame));
  state.SetLabel(Pages()[static_cast<std::size_t>(state.range(0))].name);
}

void BM_FullRepaint(benchmark::State& state) {
  FullRepaint full;
  Run(state, full, full);
}

void RunNcurses(benchmark::State& state, Ncurses::Blanks blanks) {
  // One SCREEN at a time: the counting one is gone before the timed one starts.
  ByteCounts counts;
  const Sequence& sequence = SequenceFor(static_cast<std::size_t>(state.range(0)));
  {
    Ncurses counter(blanks, true);
    if (!counter.Ready()) {
      state.SkipWithError("ncurses has no direct-colour xterm-direct entry (ncurses-term)");
      return;
    }
    counts = CountBytes(counter, sequence);
  }
  Ncurses timed(blanks, false);
  for (auto _ : state) {
    Ncurses::Restart();
    for (const Frame& frame : sequence.frames) benchmark::DoNotOptimize(timed.Write(frame));
  }
  Report(state, counts, sequence);
}

void BM_Ncurses(benchmark::State& state) { RunNcurses(state, Ncurses::Blanks::kAsComposed); }

void BM_NcursesBlanksNormalised(benchmark::State& state) {
  RunNcurses(state, Ncurses::Blanks::kForegroundIsBackground);
}

void AllPages(benchmark::internal::Benchmark* benchmark) {
  benchmark->DenseRange(0, static_cast<int>(Pages().size()) - 1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Ours)->Apply(AllPages);
BENCHMARK(BM_Ours256)->Apply(AllPages);
BENCHMARK(BM_OursCompose)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint)->Apply(AllPages);
BENCHMARK(BM_Ncurses)->Apply(AllPages);
BENCHMARK(BM_NcursesBlanksNormalised)->Apply(AllPages);

}  // namespace
}  // namespace ansicomic

BENCHMARK_MAIN();
