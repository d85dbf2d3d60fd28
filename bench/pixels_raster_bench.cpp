// One window picture: every cell of a full screen drawn into the 720x400 pixel buffer, as the
// window back end does for each changed frame (a fade step redraws all of it); and that picture
// scaled to the window.
#include <benchmark/benchmark.h>

#include <vector>

#include "pixels/picture_scaler.h"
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

// The whole picture scaled to a window of the given height (4:3), as the window does after a
// fade step; a pause prompt's change scales only the rows of its line.
void ScaleWholePicture(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  const int width = height * 4 / 3;
  std::vector<std::uint32_t> picture(ansicomic::kPicturePixels);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  ansicomic::PictureScaler scaler;
  scaler.SetSizes(ansicomic::kPictureWidth, ansicomic::kPictureHeight, width, height);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  for (auto _ : state) {
    scaler.Scale(picture, 0, height, window.data(), static_cast<std::size_t>(width));
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(ScaleWholePicture)->Arg(540)->Arg(690)->Arg(1080)->Unit(benchmark::kMicrosecond);

}  // namespace
