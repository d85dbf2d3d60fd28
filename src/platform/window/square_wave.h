// The PC speaker as SDL audio: a steady square wave at a chosen pitch until told to stop. Without
// an audio device the program simply stays silent.
//
// Opening is quiet: the sound libraries under SDL (ALSA above all) print their own complaints on
// standard error when there is no sound card, so standard error is shut while SDL looks for a
// device; why none was found is kept for the caller to tell.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace ansicomic {

class SquareWave {
 public:
  // Opens the default audio device. Keeps quiet if there is none.
  SquareWave();
  ~SquareWave();
  SquareWave(const SquareWave&) = delete;
  SquareWave& operator=(const SquareWave&) = delete;

  bool HasDevice() const { return device_ != 0; }
  // Why there is no device, when there is none.
  const std::string& Problem() const { return problem_; }
  int SampleRate() const { return sample_rate_; }

  // 0 stops the sound: the device is paused, and SDL feeds it silence without calling us.
  void SetFrequency(std::uint32_t freq_hz);

 private:
  static void Fill(void* self, Uint8* stream, int length);

  SDL_AudioDeviceID device_ = 0;
  std::string problem_;
  int sample_rate_ = 0;
  std::atomic<std::uint32_t> freq_hz_{0};
  double phase_ = 0.0;  // position in the current period, 0 to 1; touched only by the callback
};

}  // namespace ansicomic
