// The show as an MP4 video through FFmpeg's libraries: H.264 (libx264) in yuv420p, Main profile
// at level 4.2, which browsers and phones play, with the index at the front (faststart) so that
// it starts playing before it has all arrived.
//
// The pictures are the rasteriser's, each dot drawn as 2x2 pixels (1440x800), so that the
// colour samples of 4:2:0 fall on whole dots and 1-pixel coloured strokes keep their colours
// (see yuv_converter.h); a sample aspect ratio of 20:27 has players show them at 4:3 as a VGA
// monitor did. The stream (its VUI) and the container (its colr box) both say how the colours
// are coded: BT.709 primaries, transfer and matrix, limited range, colour samples at the
// centre of each 2x2 square.
//
// Frame times follow the show's clock at the VGA's refresh rate: the stream's time base is
// 1/70 s, and a frame is stored where the picture changes (variable frame rate), each at the
// refresh where the display would first show it (see FrameSampler). So that seeking lands on
// the picture shown at that time, a picture held longer than half a second is stored again,
// and a keyframe comes every 2 s at most (see SeekableTiming): `ffmpeg -ss T`, which takes the
// first frame at or after T, then finds the picture of T unless another comes within the next
// half second.
//
// The encoder runs on a thread of its own (see Mp4Writer) while the show goes on.
//
// A show that sounds the speaker (a tone, or the bell) gets an audio track of its square wave:
// AAC, mono, 48 kHz. The built-in show sounds none, and its video has no audio track.
//
// A show that tells its story gets its captions as a subtitle track (mov_text, the MP4's own
// timed text), in English, a caption at a time (see caption_samples.h) and off until a viewer
// turns it on. Its samples come at the end of the file, as the captions reach the sink only
// then.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "record/frame_sampler.h"
#include "record/mp4_writer.h"
#include "record/recorder.h"
#include "record/seekable_timing.h"
#include "record/yuv_converter.h"
#include "vga/refresh.h"

struct AVBufferPool;
struct AVCodec;
struct AVCodecContext;
struct AVFrame;

namespace ansicomic {

class OutputFile;

// What a video holds besides its pictures, which must be known before the show plays, since an
// MP4 lists its tracks first.
struct VideoTracks {
  bool sound = false;     // the show sounds the speaker
  bool captions = false;  // the show tells its story (RecordingSink::Captions)
};

inline constexpr long long kVideoTicksPerSecond = kRefreshHz;  // the display's refreshes
inline constexpr long long kLongestHoldTicks = kVideoTicksPerSecond / 2;
inline constexpr long long kKeyframeTicks = 2 * kVideoTicksPerSecond;
inline constexpr char kH264Encoder[] = "libx264";
inline constexpr int kVideoAspectWidth = 20;  // the sample aspect ratio that shows 1440x800 at 4:3
inline constexpr int kVideoAspectHeight = 27;

class VideoSink final : public RecordingSink {
 public:
  // Writes to `file`'s temporary path, which must be a regular file: an MP4's index is written
  // last and moved to the front. `encoder`: FFmpeg's name of the H.264 encoder to use.
  VideoSink(OutputFile& file, VideoTracks tracks, std::string encoder = kH264Encoder);
  ~VideoSink() override;
  VideoSink(const VideoSink&) = delete;
  VideoSink& operator=(const VideoSink&) = delete;

  void Present(const Frame& frame, PlatformTime at) override;
  void Snap(const Snapshot& /*snapshot*/) override { sampler_.Hold(); }
  void Sound(PlatformTime at, std::uint16_t freq_hz) override;
  void Captions(std::span<const StoryCue> cues) override;
  void End(PlatformTime at) override;

 private:
  void Open(VideoTracks tracks, const std::string& encoder);
  // What a failure to find, make or open an encoder is told as.
  struct EncoderSteps {
    const char* finding;
    const char* missing;
    const char* starting;
  };
  // A fresh context for `codec`, or nullptr once the failure is told (`codec` null: this FFmpeg
  // lacks the encoder).
  AVCodecContext* NewEncoder(const AVCodec* codec, const EncoderSteps& steps);
  // Opens `context`, once set up, for the writer; on failure tells `step` and frees it, leaving
  // `context` null.
  void StartEncoder(AVCodecContext*& context, const char* step);
  AVCodecContext* OpenVideo(const std::string& encoder);
  AVCodecContext* OpenSound();
  AVCodecContext* OpenCaptions();
  void SoundUntil(PlatformTime at);
  void SendSound();
  void Show(const SampledPicture& picture, long long start_tick, long long end_tick);
  AVFrame* Draw(const SampledPicture& picture);
  bool Check(int result, const char* step);
  bool StillWorking();

  OutputFile& file_;
  FrameSampler sampler_;
  bool failed_ = false;
  Mp4Writer writer_;
  int video_stream_ = -1;
  int sound_stream_ = -1;
  int captions_stream_ = -1;
  AVCodecContext* captions_encoder_ = nullptr;  // the writer's, used here until it finishes
  AVBufferPool* pictures_ = nullptr;            // buffers for the video's frames
  std::vector<std::uint32_t> raster_;
  YuvConverter converter_;
  SeekableTiming timing_{kLongestHoldTicks, kKeyframeTicks};
  // The sound track, if any: the speaker's square wave, made sample by sample as time passes.
  int sound_frame_size_ = 0;
  AVFrame* sound_frame_ = nullptr;  // being filled
  long long samples_made_ = 0;      // since the start
  int samples_in_frame_ = 0;
  std::uint16_t speaker_hz_ = 0;
  double phase_ = 0;  // in the square wave's period, 0 to 1
};

}  // namespace ansicomic
