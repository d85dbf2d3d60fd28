// The show as an MP4 video through FFmpeg's libraries: H.264 (libx264) in yuv420p, Main profile
// at level 3.1, which every browser and phone plays, with the index at the front (faststart) so
// that it starts playing before it has all arrived.
//
// The pictures are the window rasteriser's 720x400, stored as they are, with a sample aspect
// ratio of 20:27 so that players show them at 4:3 (720x540) as a VGA monitor did: no scaling
// blurs the 9x16 glyphs, and the file stays smaller than a scaled one.
//
// Frame times follow the show's clock at the VGA's refresh rate: the stream's time base is
// 1/70 s, and a frame is stored only where the picture changes (variable frame rate), each at
// the refresh where the display would first show it (see FrameSampler).
//
// A show that sounds the speaker (a tone, or the bell) gets an audio track of its square wave:
// AAC, mono, 48 kHz. The built-in show sounds none, and its video has no audio track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/frame_sampler.h"
#include "record/recorder.h"
#include "vga/refresh.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace ansicomic {

class OutputFile;

inline constexpr long long kVideoTicksPerSecond = kRefreshHz;  // the display's refreshes
inline constexpr char kH264Encoder[] = "libx264";
inline constexpr int kVideoAspectWidth = 20;  // the sample aspect ratio that shows 720x400 at 4:3
inline constexpr int kVideoAspectHeight = 27;

class VideoSink final : public RecordingSink {
 public:
  // Writes to `file`'s temporary path, which must be a regular file: an MP4's index is written
  // last and moved to the front. `with_sound`: whether the show sounds the speaker, which must
  // be known before it plays, since an MP4 lists its tracks first.
  // `encoder`: FFmpeg's name of the H.264 encoder to use.
  VideoSink(OutputFile& file, bool with_sound, std::string encoder = kH264Encoder);
  ~VideoSink() override;
  VideoSink(const VideoSink&) = delete;
  VideoSink& operator=(const VideoSink&) = delete;

  void Present(const Frame& frame, PlatformTime at) override;
  void Snap(const Snapshot& /*snapshot*/) override { sampler_.Hold(); }
  void Sound(PlatformTime at, std::uint16_t freq_hz) override;
  void End(PlatformTime at) override;

 private:
  void Open(bool with_sound, const std::string& encoder);
  bool OpenSound();
  void SoundUntil(PlatformTime at);
  void SendSound();
  void Show(const SampledPicture& picture, long long start_tick, long long end_tick);
  bool Drain(AVCodecContext* encoder, AVStream* stream, bool flushing);
  bool Check(int result, const char* step);
  void Release();

  OutputFile& file_;
  FrameSampler sampler_;
  bool failed_ = false;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::vector<std::uint32_t> picture_;
  // The sound track, if any: the speaker's square wave, made sample by sample as time passes.
  AVCodecContext* sound_encoder_ = nullptr;
  AVStream* sound_stream_ = nullptr;
  AVFrame* sound_frame_ = nullptr;
  long long samples_made_ = 0;  // since the start
  int samples_in_frame_ = 0;
  std::uint16_t speaker_hz_ = 0;
  double phase_ = 0;  // in the square wave's period, 0 to 1
};

}  // namespace ansicomic
