#include "platform/window/square_wave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace ansicomic {

namespace {

// A quarter of full scale: a square wave is loud for its amplitude.
constexpr Sint16 kAmplitude = 8192;

// Standard error shut for as long as it lives (pointed at /dev/null), then given back.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

}  // namespace

SquareWave::SquareWave() {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem_ = SDL_GetError();
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = &SquareWave::Fill;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    problem_ = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  sample_rate_ = got.freq;
}

SquareWave::~SquareWave() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SquareWave::SetFrequency(std::uint32_t freq_hz) {
  if (device_ == 0) return;
  freq_hz_.store(freq_hz);
  SDL_PauseAudioDevice(device_, freq_hz == 0 ? 1 : 0);
}

void SquareWave::Fill(void* self, Uint8* stream, int length) {
  auto& wave = *static_cast<SquareWave*>(self);
  const std::uint32_t freq_hz = wave.freq_hz_.load();
  const int samples = length / static_cast<int>(sizeof(Sint16));
  // Above half the sample rate the wave cannot be drawn; the PC's speaker is inaudible there too.
  if (freq_hz == 0 || freq_hz * 2 >= static_cast<std::uint32_t>(wave.sample_rate_)) {
    std::memset(stream, 0, static_cast<std::size_t>(length));
    return;
  }
  const double step = static_cast<double>(freq_hz) / wave.sample_rate_;
  for (int i = 0; i < samples; ++i) {
    const Sint16 sample = wave.phase_ < 0.5 ? kAmplitude : static_cast<Sint16>(-kAmplitude);
    std::memcpy(stream + i * static_cast<int>(sizeof sample), &sample, sizeof sample);
    wave.phase_ += step;
    if (wave.phase_ >= 1.0) wave.phase_ -= 1.0;
  }
}

}  // namespace ansicomic
