// The frames that ansicomic-record encodes, written for ffmpeg to encode the same ones, so that
// bench/record_media.sh can time both side by side: the show's pictures at the times the
// recorder's sinks give them (FrameSampler; for the video also SeekableTiming), each as one
// index per pixel into a palette of its colours, raw PAL8 frames in a NUT file, which keeps
// each frame's time, length and palette. ffmpeg then does the rest itself: for the video the
// doubling and the conversion to yuv420p, for the GIF its palettes.
//
//   ansicomic_bench_video_frames --video FRAMES.nut KEYFRAMES.txt
//       the video's frames, the raster's 720x400 dots; KEYFRAMES.txt gets the times of the
//       frames that the recorder makes keyframes, for ffmpeg's -force_key_frames
//   ansicomic_bench_video_frames --gif FRAMES.nut
//       the GIF's frames, its 800x600 pictures at 4:3
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pixels/rasteriser.h"
#include "record/frame_sampler.h"
#include "record/gif_sink.h"
#include "record/picture_aspect.h"
#include "record/recorder.h"
#include "record/seekable_timing.h"
#include "record/video_sink.h"

namespace {

using namespace ansicomic;

constexpr int kPaletteEntries = 256;

class NutFrames final : public RecordingSink {
 public:
  NutFrames(const std::string& path, bool video)
      : video_(video),
        sampler_(video ? kVideoTicksPerSecond : kGifTicksPerSecond, video ? 1 : kGifShortestDelay,
                 [this](const SampledPicture& picture, long long start, long long end) {
                   Show(picture, start, end);
                 }),
        picture_(video ? PictureAspect::kRaw : PictureAspect::k4By3) {
    avformat_alloc_output_context2(&format_, nullptr, "nut", path.c_str());
    if (format_ == nullptr) return;
    stream_ = avformat_new_stream(format_, nullptr);
    AVCodecParameters* codec = stream_->codecpar;
    codec->codec_type = AVMEDIA_TYPE_VIDEO;
    codec->codec_id = AV_CODEC_ID_RAWVIDEO;
    codec->codec_tag = MKTAG('P', 'A', 'L', 8);
    codec->format = AV_PIX_FMT_PAL8;
    codec->width = picture_.Width();
    codec->height = picture_.Height();
    stream_->time_base = tick_;
    packet_ = av_packet_alloc();
    ok_ = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
          avformat_write_header(format_, nullptr) >= 0;
  }
  ~NutFrames() override {
    av_packet_free(&packet_);
    if (format_ != nullptr) {
      if (format_->pb != nullptr) avio_closep(&format_->pb);
      avformat_free_context(format_);
    }
  }
  NutFrames(const NutFrames&) = delete;
  NutFrames& operator=(const NutFrames&) = delete;

  void Present(const Frame& frame, PlatformTime at) override { sampler_.Present(frame, at); }
  void Snap(const Snapshot& /*snapshot*/) override { sampler_.Hold(); }
  void End(PlatformTime at) override {
    sampler_.End(at);
    ok_ = ok_ && av_write_trailer(format_) >= 0;
  }

  bool Ok() const { return ok_; }
  std::size_t Frames() const { return frames_; }
  const std::vector<long long>& Keyframes() const { return keyframes_; }

 private:
  void Show(const SampledPicture& picture, long long start_tick, long long end_tick) {
    if (!ok_) return;
    const std::span<const std::uint32_t> pixels =
        picture_.Draw(picture.frame, picture.blink_phase_on, picture.cursor_phase_on);
    // The frame's bytes: an index per pixel, then the palette as 0xAARRGGBB words.
    std::vector<std::uint8_t> bytes(pixels.size() + kPaletteEntries * 4);
    std::vector<std::uint32_t> palette;
    std::uint32_t last = 0xFFFFFFFF;
    std::uint8_t index = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (pixels[i] != last) {
        last = pixels[i];
        auto found = std::find(palette.begin(), palette.end(), last);
        if (found == palette.end() && palette.size() < kPaletteEntries)
          found = palette.insert(palette.end(), last);
        index = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(found - palette.begin(), 255));
      }
      bytes[i] = index;
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
      const std::uint32_t entry = 0xFF000000 | palette[i];
      std::memcpy(bytes.data() + pixels.size() + 4 * i, &entry, 4);
    }
    const auto write = [&](long long tick, long long ticks) {
      av_new_packet(packet_, static_cast<int>(bytes.size()));
      std::memcpy(packet_->data, bytes.data(), bytes.size());
      packet_->pts = packet_->dts = tick;
      packet_->duration = ticks;
      packet_->flags |= AV_PKT_FLAG_KEY;
      av_packet_rescale_ts(packet_, tick_, stream_->time_base);  // the muxer may choose another
      packet_->stream_index = stream_->index;
      ok_ = ok_ && av_write_frame(format_, packet_) >= 0;
      av_packet_unref(packet_);
      ++frames_;
    };
    if (!video_) {
      write(start_tick, end_tick - start_tick);
      return;
    }
    timing_.Split(start_tick, end_tick, [&](const SeekableTiming::Slot& slot) {
      if (slot.keyframe) keyframes_.push_back(slot.tick);
      write(slot.tick, slot.ticks);
    });
  }

  bool video_;
  AVRational tick_{1, static_cast<int>(video_ ? kVideoTicksPerSecond : kGifTicksPerSecond)};
  FrameSampler sampler_;
  SeekableTiming timing_{kLongestHoldTicks, kKeyframeTicks};
  AspectPicture picture_;
  AVFormatContext* format_ = nullptr;
  AVStream* stream_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool ok_ = false;
  std::size_t frames_ = 0;
  std::vector<long long> keyframes_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool video = argc == 4 && std::strcmp(argv[1], "--video") == 0;
  const bool gif = argc == 3 && std::strcmp(argv[1], "--gif") == 0;
  if (!video && !gif) {
    std::fprintf(stderr,
                 "usage: ansicomic_bench_video_frames --video FRAMES.nut KEYFRAMES.txt\n"
                 "       ansicomic_bench_video_frames --gif FRAMES.nut\n");
    return 2;
  }
  av_log_set_level(AV_LOG_QUIET);
  NutFrames frames(argv[2], video);
  RecordingSink* const sinks[] = {&frames};
  RecordShow({}, sinks);
  if (!frames.Ok()) {
    std::fprintf(stderr, "ansicomic_bench_video_frames: cannot write %s\n", argv[2]);
    return 1;
  }
  if (video) {
    std::ofstream times(argv[3]);
    for (std::size_t i = 0; i < frames.Keyframes().size(); ++i) {
      char time[32];
      std::snprintf(time, sizeof time, "%s%.6f", i == 0 ? "" : ",",
                    static_cast<double>(frames.Keyframes()[i]) / kVideoTicksPerSecond);
      times << time;
    }
    times << "\n";
  }
  std::fprintf(stderr, "%zu frames\n", frames.Frames());
  return 0;
}
