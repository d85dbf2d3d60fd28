// One window picture: every cell of a full screen drawn into the 720x400 pixel buffer, as the
// window back end does for each changed frame (a fade step redraws all of it).
#include <benchmark/benchmark.h>

#include <vector>

#include "pixels/rasteriser.h"
#include "video/dac.h"

namespace {

void RasteriseFullScreen(benchmark::State& state) {
  ansicomic::Frame frame = ansicomic::BlankDisplay();
  for (std::size_t i = 0; i < frame.cells.size(); ++i)
    frame.cells[i] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13)};
  std::vector<std::uint32_t> pixels(ansicomic::kPicturePixels);
  bool phase = false;
  for (auto _ : state) {
    phase = !phase;
    ansicomic::RasteriseFrame(frame, phase, phase, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * ansicomic::kPicturePixels,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(RasteriseFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
