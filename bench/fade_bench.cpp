// The cost of one fade step on the memory back end: 256 DAC writes and the present that the
// step's Delay makes. The show makes about 2,700 of them; the step delay (1 to 20 ms) is what the
// viewer waits, so this figure says how much of that wait is spent working.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "video/dac.h"
#include "video/fade.h"

namespace ansicomic {
namespace {

// FadeIn(0, 0, p) is exactly one step: all 256 entries written (at level 0), then Delay(0).
void BM_FadeStep(benchmark::State& state) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  const DacPalette palette = VgaTextPalette();
  for (auto _ : state) FadeIn(0, 0, palette);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FadeStep);

// A whole screen change's fades, FadeOut(100, 0) then FadeIn(100, 0, p): 202 steps, so the
// fade-out's 256 reads and the level arithmetic of every level are counted too.
void BM_FadeOutAndIn(benchmark::State& state) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  const DacPalette palette = VgaTextPalette();
  constexpr int kSteps = 202;
  for (auto _ : state) {
    FadeOut(100, 0);
    FadeIn(100, 0, palette);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  // Seconds per step, printed with an SI prefix ("1.2u" is 1.2 microseconds).
  state.counters["time_per_step"] = benchmark::Counter(
      kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FadeOutAndIn);

}  // namespace
}  // namespace ansicomic
