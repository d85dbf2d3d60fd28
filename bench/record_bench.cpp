// The whole show recorded: the show's own work plus the terminal renderer on every present and
// the asciicast text, against the show's virtual length.
#include <benchmark/benchmark.h>

#include <chrono>

#include "record/recorder.h"

namespace {

void RecordWholeShow(benchmark::State& state) {
  ansicomic::Recording recording;
  for (auto _ : state) {
    recording = ansicomic::RecordShow({});
    benchmark::DoNotOptimize(recording.cast.data());
  }
  state.counters["cast_bytes"] = static_cast<double>(recording.cast.size());
  state.counters["show_seconds"] = std::chrono::duration<double>(recording.end).count();
}
BENCHMARK(RecordWholeShow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
