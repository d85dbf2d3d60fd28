#include "record/video_sink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

#include "files/output_files.h"
#include "pixels/rasteriser.h"
#include "record/caption_samples.h"
#include "record/mp4_subtitle_flags.h"

namespace ansicomic {

namespace {

constexpr int kSampleRate = 48000;
constexpr float kSpeakerLevel = 0.25F;  // of full scale

constexpr std::size_t kLumaBytes = std::size_t{kVideoWidth} * kVideoHeight;
constexpr std::size_t kChromaBytes = kLumaBytes / 4;

// The one style that FFmpeg's mov_text encoder turns into the track's own: white sans-serif
// text at the foot of the picture, centred.
constexpr char kCaptionStyle[] =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Sans,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
constexpr AVRational kMilliseconds{1, 1000};
constexpr int kLargestCaptionSample = 4096;  // a sample: the words, at most 3 x 255 bytes a line

void SetDuration(AVFrame* frame, long long duration) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  frame->duration = duration;
#else
  frame->pkt_duration = duration;
#endif
}

}  // namespace

VideoSink::VideoSink(OutputFile& file, VideoTracks tracks, std::string encoder)
    : file_(file),
      sampler_(kVideoTicksPerSecond, 1,
               [this](const SampledPicture& picture, long long start, long long end) {
                 Show(picture, start, end);
               }),
      raster_(kPicturePixels) {
  av_log_set_level(AV_LOG_QUIET);  // failures come back as return codes, told in one line
  if (file_.InPlace()) {
    file_.Fail("opening it", "an MP4 needs a file it can seek in, not a pipe or a device");
    failed_ = true;
    return;
  }
  Open(tracks, encoder);
}

VideoSink::~VideoSink() {
  av_frame_free(&sound_frame_);
  av_buffer_pool_uninit(&pictures_);
}

// Zero and positive results are success, as FFmpeg's errors are negative. Only the first failure
// is reported, since later ones tend to follow from it.
bool VideoSink::Check(int result, const char* step) {
  if (result >= 0) return true;
  if (!failed_) file_.Fail(step, AvReason(result));
  failed_ = true;
  return false;
}

// Tells the writer's first failure, once; false once anything has failed.
bool VideoSink::StillWorking() {
  if (failed_) return false;
  if (file_.SetFailed()) {
    failed_ = true;  // another output failed: nothing will be kept
  } else if (writer_.Failed()) {
    const Mp4Writer::Failure failure = writer_.FirstFailure();
    file_.Fail(failure.step, failure.reason);
    failed_ = true;
  }
  return !failed_;
}

void VideoSink::Open(VideoTracks tracks, const std::string& encoder) {
  if (!writer_.Open(file_.WritingPath())) {
    StillWorking();
    return;
  }
  AVCodecContext* video = OpenVideo(encoder);
  if (video == nullptr) return;
  video_stream_ = writer_.AddStream(video, "the video");
  if (tracks.sound) {
    AVCodecContext* sound = OpenSound();
    if (sound == nullptr) return;
    sound_frame_size_ = sound->frame_size;
    sound_stream_ = writer_.AddStream(sound, "the sound");
  }
  if (tracks.captions) {
    captions_encoder_ = OpenCaptions();
    if (captions_encoder_ == nullptr) return;
    captions_stream_ = writer_.AddPacketStream(captions_encoder_, "the captions");
    // ISO 639-2, as an MP4 keeps languages: English.
    writer_.SetLanguage(captions_stream_, "eng");
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  writer_.Start(&options);
  av_dict_free(&options);
  StillWorking();
  pictures_ = av_buffer_pool_init(kLumaBytes + 2 * kChromaBytes, nullptr);
  if (pictures_ == nullptr) Check(AVERROR(ENOMEM), "starting the video");
}

AVCodecContext* VideoSink::NewEncoder(const AVCodec* codec, const EncoderSteps& steps) {
  if (codec == nullptr) {
    file_.Fail(steps.finding, steps.missing);
    failed_ = true;
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context == nullptr) Check(AVERROR(ENOMEM), steps.starting);
  return context;
}

void VideoSink::StartEncoder(AVCodecContext*& context, const char* step) {
  if (writer_.WantsGlobalHeaders()) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (!Check(avcodec_open2(context, context->codec, nullptr), step)) avcodec_free_context(&context);
}

AVCodecContext* VideoSink::OpenVideo(const std::string& encoder) {
  if (!StillWorking()) return nullptr;
  const std::string missing = "this FFmpeg's libavcodec has no " + encoder;
  AVCodecContext* context =
      NewEncoder(avcodec_find_encoder_by_name(encoder.c_str()),
                 {"finding the H.264 encoder", missing.c_str(), "starting the H.264 encoder"});
  if (context == nullptr) return nullptr;
  context->width = kVideoWidth;
  context->height = kVideoHeight;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->color_range = AVCOL_RANGE_MPEG;
  context->color_primaries = AVCOL_PRI_BT709;
  context->color_trc = AVCOL_TRC_BT709;
  context->colorspace = AVCOL_SPC_BT709;
  context->chroma_sample_location = AVCHROMA_LOC_CENTER;
  context->time_base = {1, static_cast<int>(kVideoTicksPerSecond)};
  context->framerate = {static_cast<int>(kVideoTicksPerSecond), 1};
  context->sample_aspect_ratio = {kVideoAspectWidth, kVideoAspectHeight};
  // Keyframes come where Show() asks for them, by time; x264's own count of frames must not
  // add more, but a cut to a new screen still may.
  context->gop_size = static_cast<int>(10 * kKeyframeTicks);
  context->thread_count = 4;
  av_opt_set(context->priv_data, "preset", "veryfast", 0);
  av_opt_set(context->priv_data, "tune", "animation", 0);
  av_opt_set(context->priv_data, "profile", "main", 0);
  // Chroma's quantiser 6 steps finer than luma's keeps the colour of 1-dot strokes: in a
  // browser, their 95th percentile error comes to 15 at the pause prompts, against 23 with
  // x264's own offset, for 4 % more bytes.
  av_opt_set(context->priv_data, "crf", "17", 0);
  av_opt_set(context->priv_data, "x264-params", "chroma-qp-offset=-6", 0);
  av_opt_set(context->priv_data, "forced-idr", "1", 0);
  // 1440x800 at up to 70 frames a second: 315,000 macroblocks a second, within 4.2's 522,240.
  context->level = 42;
  StartEncoder(context, "starting the H.264 encoder");
  return context;
}

AVCodecContext* VideoSink::OpenSound() {
  if (!StillWorking()) return nullptr;
  AVCodecContext* context =
      NewEncoder(avcodec_find_encoder(AV_CODEC_ID_AAC),
                 {"finding the AAC encoder", "this FFmpeg has none", "starting the sound track"});
  if (context == nullptr) return nullptr;
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  context->sample_rate = kSampleRate;
  context->bit_rate = 64000;
  context->time_base = {1, kSampleRate};
  const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (!Check(av_channel_layout_copy(&context->ch_layout, &mono), "starting the sound track")) {
    avcodec_free_context(&context);
    return nullptr;
  }
  StartEncoder(context, "starting the AAC encoder");
  return context;
}

AVCodecContext* VideoSink::OpenCaptions() {
  if (!StillWorking()) return nullptr;
  AVCodecContext* context =
      NewEncoder(avcodec_find_encoder(AV_CODEC_ID_MOV_TEXT),
                 {"finding the captions' encoder", "this FFmpeg has no mov_text encoder",
                  "starting the captions"});
  if (context == nullptr) return nullptr;
  context->time_base = kMilliseconds;
  const std::size_t style_size = sizeof kCaptionStyle - 1;
  context->subtitle_header = static_cast<std::uint8_t*>(av_malloc(style_size + 1));
  if (context->subtitle_header == nullptr) {
    avcodec_free_context(&context);
    Check(AVERROR(ENOMEM), "starting the captions");
    return nullptr;
  }
  std::memcpy(context->subtitle_header, kCaptionStyle, style_size + 1);
  context->subtitle_header_size = static_cast<int>(style_size);
  StartEncoder(context, "starting the captions' encoder");
  return context;
}

// Each sample encoded here, on the show's thread (a caption takes microseconds), and handed to
// the writer as a packet.
void VideoSink::Captions(std::span<const StoryCue> cues) {
  if (captions_stream_ < 0 || !StillWorking()) return;
  std::vector<std::uint8_t> bytes(kLargestCaptionSample);
  for (const CaptionSample& sample : CaptionSamples(cues)) {
    std::string event = "0,0,Default,,0,0,0,," + AssText(sample.text);
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_ASS;
    rect.ass = event.data();
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle subtitle{};
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    const int size = avcodec_encode_subtitle(captions_encoder_, bytes.data(),
                                             static_cast<int>(bytes.size()), &subtitle);
    if (!Check(size, "encoding the captions")) return;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, size) < 0) {
      av_packet_free(&packet);
      Check(AVERROR(ENOMEM), "encoding the captions");
      return;
    }
    std::memcpy(packet->data, bytes.data(), static_cast<std::size_t>(size));
    packet->pts = packet->dts = sample.start_ms;
    packet->duration = sample.end_ms - sample.start_ms;
    packet->flags |= AV_PKT_FLAG_KEY;
    writer_.SendPacket(captions_stream_, packet);
    if (!StillWorking()) return;
  }
}

// The square wave up to `at`, sent to the encoder a frame at a time.
void VideoSink::SoundUntil(PlatformTime at) {
  if (sound_stream_ < 0 || !StillWorking()) return;
  const long long until = at.count() * kSampleRate / 1000000;
  const double step = static_cast<double>(speaker_hz_) / kSampleRate;
  while (samples_made_ < until && !failed_) {
    if (sound_frame_ == nullptr) {
      sound_frame_ = av_frame_alloc();
      if (sound_frame_ == nullptr) {
        Check(AVERROR(ENOMEM), "encoding the sound");
        return;
      }
      sound_frame_->format = AV_SAMPLE_FMT_FLTP;
      sound_frame_->sample_rate = kSampleRate;
      sound_frame_->nb_samples = sound_frame_size_;
      const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
      if (!Check(av_channel_layout_copy(&sound_frame_->ch_layout, &mono), "encoding the sound") ||
          !Check(av_frame_get_buffer(sound_frame_, 0), "encoding the sound"))
        return;
    }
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
  writer_.Send(sound_stream_, sound_frame_);
  sound_frame_ = nullptr;
}

void VideoSink::Sound(PlatformTime at, std::uint16_t freq_hz) {
  // The time up to `at` still belongs to the old tone, so it is filled before the pitch changes.
  SoundUntil(at);
  speaker_hz_ = freq_hz;
}

void VideoSink::Present(const Frame& frame, PlatformTime at) {
  if (!StillWorking()) return;
  SoundUntil(at);
  sampler_.Present(frame, at);
}

// A new frame of the video with the picture drawn into it.
AVFrame* VideoSink::Draw(const SampledPicture& picture) {
  AVFrame* frame = av_frame_alloc();
  if (frame == nullptr || (frame->buf[0] = av_buffer_pool_get(pictures_)) == nullptr) {
    av_frame_free(&frame);
    Check(AVERROR(ENOMEM), "encoding the video");
    return nullptr;
  }
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = kVideoWidth;
  frame->height = kVideoHeight;
  frame->sample_aspect_ratio = {kVideoAspectWidth, kVideoAspectHeight};
  frame->color_range = AVCOL_RANGE_MPEG;
  frame->color_primaries = AVCOL_PRI_BT709;
  frame->color_trc = AVCOL_TRC_BT709;
  frame->colorspace = AVCOL_SPC_BT709;
  frame->chroma_location = AVCHROMA_LOC_CENTER;
  frame->data[0] = frame->buf[0]->data;
  frame->data[1] = frame->data[0] + kLumaBytes;
  frame->data[2] = frame->data[1] + kChromaBytes;
  frame->linesize[0] = kVideoWidth;
  frame->linesize[1] = kVideoWidth / 2;
  frame->linesize[2] = kVideoWidth / 2;
  RasteriseFrame(picture.frame, picture.blink_phase_on, picture.cursor_phase_on, raster_);
  converter_.Convert(raster_, {frame->data[0], frame->data[1], frame->data[2], frame->linesize[0],
                               frame->linesize[1]});
  return frame;
}

void VideoSink::Show(const SampledPicture& picture, long long start_tick, long long end_tick) {
  if (!StillWorking()) return;
  AVFrame* drawn = Draw(picture);
  if (drawn == nullptr) return;
  // A long hold is stored as repeats of the picture, each a frame of its own; the writer owns
  // every frame sent, so the drawn one goes last and the ones before are copies sharing its
  // pixels.
  timing_.Split(start_tick, end_tick, [&](const SeekableTiming::Slot& slot) {
    if (failed_ || drawn == nullptr) return;
    const bool last = slot.tick + slot.ticks == end_tick;
    AVFrame* shown = last ? drawn : av_frame_clone(drawn);
    if (shown == nullptr) {
      av_frame_free(&drawn);
      Check(AVERROR(ENOMEM), "encoding the video");
      return;
    }
    shown->pts = slot.tick;
    SetDuration(shown, slot.ticks);
    shown->pict_type = slot.keyframe ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (last) drawn = nullptr;
    writer_.Send(video_stream_, shown);
  });
  av_frame_free(&drawn);  // only if it was not sent
}

void VideoSink::End(PlatformTime at) {
  if (StillWorking()) {
    sampler_.End(at);
    SoundUntil(at);
  }
  if (sound_stream_ >= 0 && StillWorking()) {
    // The last frame of sound filled with silence.
    speaker_hz_ = 0;
    while (sound_frame_ != nullptr && StillWorking())
      SoundUntil(PlatformTime((samples_made_ + 1) * 1000000 / kSampleRate + 1));
  }
  if (!StillWorking()) return;  // the writer stops as it goes
  writer_.Finish();
  captions_encoder_ = nullptr;  // gone with the writer's streams
  if (!StillWorking() || captions_stream_ < 0) return;
  const std::string problem = TurnOffSubtitleTracks(file_.WritingPath());
  if (!problem.empty()) {
    file_.Fail("leaving the captions off", problem);
    failed_ = true;
  }
}

}  // namespace ansicomic
