// The whole show on the memory back end: no sleeping, so this is the show's own work (every
// fade step, typed character and present) with the autopilot pressing keys.
#include <benchmark/benchmark.h>

#include "platform/memory/memory_platform.h"
#include "show/autopilot.h"
#include "show/script.h"
#include "video/dac.h"

namespace {

void WholeShow(benchmark::State& state) {
  long long presents = 0;
  for (auto _ : state) {
    ansicomic::MemoryPlatform platform;
    ansicomic::Autopilot autopilot({}, {});
    autopilot.Attach(platform);
    benchmark::DoNotOptimize(ansicomic::PlayShow(platform, ansicomic::BlankDisplay()));
    presents = platform.PresentCount();
  }
  state.counters["presents"] = static_cast<double>(presents);
}
BENCHMARK(WholeShow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
