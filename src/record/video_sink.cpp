#include "record/video_sink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <array>

#include "files/output_files.h"
#include "pixels/rasteriser.h"

namespace ansicomic {

namespace {

constexpr int kSampleRate = 48000;
constexpr float kSpeakerLevel = 0.25F;  // of full scale

std::string AvReason(int error) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(error, text.data(), text.size());
  return text.data();
}

}  // namespace

VideoSink::VideoSink(OutputFile& file, bool with_sound, std::string encoder)
    : file_(file),
      sampler_(kVideoTicksPerSecond, 1,
               [this](const SampledPicture& picture, long long start, long long end) {
                 Show(picture, start, end);
               }),
      picture_(kPicturePixels) {
  av_log_set_level(AV_LOG_QUIET);  // failures come back as return codes, told in one line
  if (file_.InPlace()) {
    file_.Fail("opening it", "an MP4 needs a file it can seek in, not a pipe or a device");
    failed_ = true;
    return;
  }
  Open(with_sound, encoder);
}

VideoSink::~VideoSink() { Release(); }

bool VideoSink::Check(int result, const char* step) {
  if (result >= 0) return true;
  if (!failed_) file_.Fail(step, AvReason(result));
  failed_ = true;
  return false;
}

void VideoSink::Open(bool with_sound, const std::string& encoder) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
  if (codec == nullptr) {
    file_.Fail("finding the H.264 encoder", "this FFmpeg's libavcodec has no " + encoder);
    failed_ = true;
    return;
  }
  const std::string& path = file_.WritingPath();
  if (!Check(avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str()),
             "starting the MP4"))
    return;
  stream_ = avformat_new_stream(format_, nullptr);
  encoder_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (stream_ == nullptr || encoder_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
    Check(AVERROR(ENOMEM), "starting the MP4");
    return;
  }
  encoder_->width = kPictureWidth;
  encoder_->height = kPictureHeight;
  encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder_->time_base = {1, static_cast<int>(kVideoTicksPerSecond)};
  encoder_->framerate = {static_cast<int>(kVideoTicksPerSecond), 1};
  encoder_->sample_aspect_ratio = {kVideoAspectWidth, kVideoAspectHeight};
  encoder_->gop_size = 10 * static_cast<int>(kVideoTicksPerSecond);
  encoder_->thread_count = 4;
  if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0)
    encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
  av_opt_set(encoder_->priv_data, "tune", "animation", 0);
  av_opt_set(encoder_->priv_data, "profile", "main", 0);
  av_opt_set(encoder_->priv_data, "crf", "20", 0);
  encoder_->level = 31;
  if (!Check(avcodec_open2(encoder_, codec, nullptr), "starting the H.264 encoder")) return;
  if (!Check(avcodec_parameters_from_context(stream_->codecpar, encoder_), "starting the MP4"))
    return;
  stream_->time_base = encoder_->time_base;
  stream_->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  if (with_sound && !OpenSound()) return;

  if (!Check(avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE), "opening the temporary file"))
    return;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  const int written = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (!Check(written, "writing the MP4's header")) return;

  frame_->format = encoder_->pix_fmt;
  frame_->width = encoder_->width;
  frame_->height = encoder_->height;
  if (!Check(av_frame_get_buffer(frame_, 0), "starting the H.264 encoder")) return;
  // The rasteriser's 0x00RRGGBB words are the bytes B, G, R, 0 in memory.
  scaler_ =
      sws_getContext(kPictureWidth, kPictureHeight, AV_PIX_FMT_BGR0, kPictureWidth, kPictureHeight,
                     AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) Check(AVERROR(ENOMEM), "starting the colour conversion");
}

bool VideoSink::OpenSound() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) {
    file_.Fail("finding the AAC encoder", "this FFmpeg has none");
    failed_ = true;
    return false;
  }
  sound_stream_ = avformat_new_stream(format_, nullptr);
  sound_encoder_ = avcodec_alloc_context3(codec);
  sound_frame_ = av_frame_alloc();
  if (sound_stream_ == nullptr || sound_encoder_ == nullptr || sound_frame_ == nullptr)
    return Check(AVERROR(ENOMEM), "starting the sound track");
  sound_encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  sound_encoder_->sample_rate = kSampleRate;
  sound_encoder_->bit_rate = 64000;
  sound_encoder_->time_base = {1, kSampleRate};
  const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (!Check(av_channel_layout_copy(&sound_encoder_->ch_layout, &mono), "starting the sound track"))
    return false;
  if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0)
    sound_encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (!Check(avcodec_open2(sound_encoder_, codec, nullptr), "starting the AAC encoder") ||
      !Check(avcodec_parameters_from_context(sound_stream_->codecpar, sound_encoder_),
             "starting the sound track"))
    return false;
  sound_stream_->time_base = sound_encoder_->time_base;
  sound_frame_->format = sound_encoder_->sample_fmt;
  sound_frame_->sample_rate = kSampleRate;
  sound_frame_->nb_samples = sound_encoder_->frame_size;
  return Check(av_channel_layout_copy(&sound_frame_->ch_layout, &mono),
               "starting the sound track") &&
         Check(av_frame_get_buffer(sound_frame_, 0), "starting the sound track");
}

// The square wave up to `at`, sent to the encoder a frame at a time.
void VideoSink::SoundUntil(PlatformTime at) {
  if (sound_encoder_ == nullptr || failed_) return;
  const long long until = at.count() * kSampleRate / 1000000;
  const double step = static_cast<double>(speaker_hz_) / kSampleRate;
  while (samples_made_ < until && !failed_) {
    if (samples_in_frame_ == 0 &&
        !Check(av_frame_make_writable(sound_frame_), "encoding the sound"))
      return;
    auto* samples = reinterpret_cast<float*>(sound_frame_->data[0]);
    samples[samples_in_frame_++] =
        speaker_hz_ == 0 ? 0.0F : (phase_ < 0.5 ? kSpeakerLevel : -kSpeakerLevel);
    phase_ += step;
    if (phase_ >= 1) phase_ -= 1;
    ++samples_made_;
    if (samples_in_frame_ == sound_frame_->nb_samples) SendSound();
  }
}

void VideoSink::SendSound() {
  sound_frame_->pts = samples_made_ - samples_in_frame_;
  samples_in_frame_ = 0;
  if (Check(avcodec_send_frame(sound_encoder_, sound_frame_), "encoding the sound"))
    Drain(sound_encoder_, sound_stream_, false);
}

void VideoSink::Sound(PlatformTime at, std::uint16_t freq_hz) {
  SoundUntil(at);
  speaker_hz_ = freq_hz;
}

void VideoSink::Present(const Frame& frame, PlatformTime at) {
  if (file_.SetFailed()) failed_ = true;  // another output failed: nothing will be kept
  if (failed_) return;
  SoundUntil(at);
  sampler_.Present(frame, at);
}

void VideoSink::Show(const SampledPicture& picture, long long start_tick, long long end_tick) {
  if (failed_) return;
  RasteriseFrame(picture.frame, picture.blink_phase_on, picture.cursor_phase_on, picture_);
  if (!Check(av_frame_make_writable(frame_), "encoding the video")) return;
  const std::uint8_t* source[] = {reinterpret_cast<const std::uint8_t*>(picture_.data())};
  const int source_stride[] = {kPictureWidth * 4};
  sws_scale(scaler_, source, source_stride, 0, kPictureHeight, frame_->data, frame_->linesize);
  frame_->pts = start_tick;
  // FFmpeg 5.1 (libavutil 57.28) has only pkt_duration; libavutil 57.30 (FFmpeg 6.0) added
  // duration, and FFmpeg 7.0 dropped pkt_duration.
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  frame_->duration = end_tick - start_tick;
#else
  frame_->pkt_duration = end_tick - start_tick;
#endif
  if (!Check(avcodec_send_frame(encoder_, frame_), "encoding the video")) return;
  Drain(encoder_, stream_, false);
}

bool VideoSink::Drain(AVCodecContext* encoder, AVStream* stream, bool flushing) {
  for (;;) {
    const int got = avcodec_receive_packet(encoder, packet_);
    if (got == AVERROR(EAGAIN) || (flushing && got == AVERROR_EOF)) return true;
    if (!Check(got, "encoding the video")) return false;
    av_packet_rescale_ts(packet_, encoder->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    if (!Check(av_interleaved_write_frame(format_, packet_), "writing the video")) return false;
  }
}

void VideoSink::End(PlatformTime at) {
  if (failed_) {
    Release();
    return;
  }
  sampler_.End(at);
  SoundUntil(at);
  if (sound_encoder_ != nullptr && !failed_) {
    // The last frame of sound filled with silence.
    speaker_hz_ = 0;
    while (samples_in_frame_ > 0 && !failed_)
      SoundUntil(PlatformTime((samples_made_ + 1) * 1000000 / kSampleRate + 1));
    if (!failed_ && Check(avcodec_send_frame(sound_encoder_, nullptr), "encoding the sound"))
      Drain(sound_encoder_, sound_stream_, true);
  }
  if (!failed_ && Check(avcodec_send_frame(encoder_, nullptr), "encoding the video") &&
      Drain(encoder_, stream_, true))
    Check(av_write_trailer(format_), "finishing the MP4");
  if (format_ != nullptr && format_->pb != nullptr) {
    const int closed = avio_closep(&format_->pb);
    if (!failed_) Check(closed, "finishing the MP4");
  }
  Release();
}

void VideoSink::Release() {
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
  av_frame_free(&sound_frame_);
  avcodec_free_context(&sound_encoder_);
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
  }
}

}  // namespace ansicomic
