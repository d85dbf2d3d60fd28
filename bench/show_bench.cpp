// The whole show on the memory back end: no sleeping, so this is the show's own work (every
// fade step, typed character and present) with the autopilot pressing keys; and the same show
// telling its story to the cue list that captions are made from, against it.
#include <benchmark/benchmark.h>

#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "platform/story_cues.h"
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

void WholeShowTellingItsStory(benchmark::State& state) {
  std::size_t cues = 0;
  for (auto _ : state) {
    ansicomic::MemoryPlatform platform;
    ansicomic::Autopilot autopilot({}, {});
    autopilot.Attach(platform);
    ansicomic::StoryCueList story;
    benchmark::DoNotOptimize(
        ansicomic::PlayShowWithStory(platform, ansicomic::BlankDisplay(), story));
    cues = story.Cues().size();
  }
  state.counters["cues"] = static_cast<double>(cues);
}
BENCHMARK(WholeShowTellingItsStory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
