// The window's speaker on SDL's disk audio driver, which writes what it would play to a file:
// a tone is a steady square wave at its pitch, silence stops it, and without any audio device
// the program goes on without sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/window/square_wave.h"

namespace ansicomic {
namespace {

std::vector<Sint16> ReadSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<Sint16> samples(bytes.size() / sizeof(Sint16));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(Sint16));
  return samples;
}

// The lengths of the runs of equal samples between the first and the last change of level,
// among the samples from `begin` to `end`.
std::vector<int> InnerRuns(const std::vector<Sint16>& samples, std::size_t begin, std::size_t end) {
  std::vector<int> runs;
  int length = 0;
  bool started = false;
  for (std::size_t i = begin + 1; i < end; ++i) {
    ++length;
    if (samples[i] == samples[i - 1]) continue;
    if (started) runs.push_back(length);
    started = true;
    length = 0;
  }
  return runs;
}

TEST(WindowSound, AToneIsASteadySquareWaveAtItsPitchAndSilenceStopsIt) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / ("window_sound_" + std::to_string(getpid()));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  int rate = 0;
  {
    SquareWave wave;
    ASSERT_TRUE(wave.HasDevice()) << SDL_GetError();
    rate = wave.SampleRate();
    wave.SetFrequency(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    wave.SetFrequency(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  const std::vector<Sint16> samples = ReadSamples(file);
  std::filesystem::remove(file);
  ASSERT_GT(rate, 0);

  // Two levels of equal size, and silence (0) before and after the tone; nothing else.
  for (Sint16 sample : samples) ASSERT_TRUE(sample == 0 || sample == 8192 || sample == -8192);
  const auto first = std::find_if(samples.begin(), samples.end(), [](Sint16 v) { return v; });
  const auto last = std::find_if(samples.rbegin(), samples.rend(), [](Sint16 v) { return v; });
  ASSERT_NE(first, samples.end()) << "no sound";
  const auto begin = static_cast<std::size_t>(first - samples.begin());
  const auto end = static_cast<std::size_t>(samples.rend() - last);
  const std::vector<int> runs = InnerRuns(samples, begin, end);
  ASSERT_GE(runs.size(), 100u) << "too little sound";
  // Each half period lasts rate / (2 * 1000) samples, give or take the one it is rounded to.
  const double half_period = rate / 2000.0;
  for (int run : runs) EXPECT_NEAR(run, half_period, 1.0);
  // Silence follows once asked for: at least 100 of its 250 ms, whatever was on its way.
  EXPECT_GT(samples.size() - end, static_cast<std::size_t>(rate / 10));
}

TEST(WindowSound, WithoutAnAudioDeviceTonesAreSilentlyDropped) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SquareWave wave;
  EXPECT_FALSE(wave.HasDevice());
  wave.SetFrequency(440);
  wave.SetFrequency(0);
}

}  // namespace
}  // namespace ansicomic
