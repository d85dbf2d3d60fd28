// The recorded show as GIFs and as an MP4, decoded again: the GIFs through giflib, frame by
// frame onto a canvas, the video through FFmpeg's libraries (and, for seeking, the ffmpeg
// program where it is installed). One recording, made once with the PNG pictures beside them,
// serves every test.
#include <gif_lib.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "files/output_files.h"
#include "pixels/monitor_picture.h"
#include "pixels/rasteriser.h"
#include "png_reader.h"
#include "record/gif_sink.h"
#include "record/pictures.h"
#include "record/recorder.h"
#include "record/video_sink.h"
#include "temp_folder.h"
#include "tool_run.h"
#include "vga/colour.h"

namespace ansicomic::testing {
namespace {

// Notes, for each snapshot, when the screen first shows something else: the end of its hold.
class HoldEnds final : public RecordingSink {
 public:
  explicit HoldEnds(std::vector<PlatformTime>& ends) : ends_(ends) {}
  void Snap(const Snapshot& snapshot) override {
    held_ = snapshot.frame;
    ends_.push_back(PlatformTime::max());
  }
  void Present(const Frame& frame, PlatformTime at) override {
    if (!ends_.empty() && ends_.back() == PlatformTime::max() && !(frame == held_))
      ends_.back() = at;
  }

 private:
  std::vector<PlatformTime>& ends_;
  Frame held_;
};

// Keeps each snapshot in the order it comes, so that a test can match them by index with the
// numbered PNG files. It holds a reference, so the list must outlive the sink.
class SnapshotList final : public RecordingSink {
 public:
  explicit SnapshotList(std::vector<Snapshot>& list) : list_(list) {}
  void Snap(const Snapshot& snapshot) override { list_.push_back(snapshot); }

 private:
  std::vector<Snapshot>& list_;
};

struct Media {
  TempFolder folder;
  ShowRun run;
  std::vector<Snapshot> snapshots;
  std::vector<PlatformTime> hold_ends;       // one for each snapshot
  std::string gif = folder / "show.gif";     // as the recorder makes it: 4:3, looping
  std::string raw_gif = folder / "raw.gif";  // --aspect raw --gif-once
  std::string video = folder / "show.mp4";
  std::string pictures = folder / "frames";   // 4:3
  std::string raw_pictures = folder / "raw";  // --aspect raw
  std::string error;
};

const Media& Recorded() {
  static const std::unique_ptr<Media> media = [] {
    auto made = std::make_unique<Media>();
    OutputSet outputs;
    outputs.MakeFolders(made->pictures);
    outputs.MakeFolders(made->raw_pictures);
    OutputFile* gif = outputs.Open(made->gif);
    OutputFile* raw_gif = outputs.Open(made->raw_gif);
    OutputFile* video = outputs.Open(made->video);
    if (gif == nullptr || raw_gif == nullptr || video == nullptr) {
      made->error = outputs.Error();
      return made;
    }
    GifSink gif_sink(*gif);
    GifSink raw_gif_sink(*raw_gif, PictureAspect::kRaw, GifSink::Looping::kOnce);
    VideoSink video_sink(*video, {});
    PictureSink pictures(outputs, made->pictures);
    PictureSink raw_pictures(outputs, made->raw_pictures, PictureAspect::kRaw);
    SnapshotList snapshots(made->snapshots);
    HoldEnds hold_ends(made->hold_ends);
    RecordingSink* const sinks[] = {&gif_sink,     &raw_gif_sink, &video_sink, &pictures,
                                    &raw_pictures, &snapshots,    &hold_ends};
    made->run = RecordShow({}, sinks);
    outputs.Commit();
    made->error = outputs.Error();
    return made;
  }();
  return *media;
}

std::string PicturePath(const std::string& folder, const Media& media, std::size_t i) {
  return folder + "/" + PictureFileName(i, media.snapshots[i]);
}

// --- the GIFs, decoded ---

struct GifFrame {
  // Times are in hundredths of a second, the unit of GIF delays. The start is the sum of the
  // delays of all frames before.
  long long start_cs = 0;
  long long delay_cs = 0;
  std::vector<std::uint32_t> canvas;  // kept only where asked for
};

struct DecodedGif {
  bool valid = false;
  std::optional<int> loop_count;  // from a NETSCAPE2.0 extension; 0 is for ever
  int width = 0, height = 0;
  std::vector<GifFrame> frames;
  int most_colours = 0;  // the largest colour table of a frame
};

// Decodes every frame onto one canvas; keeps a copy of the canvas of the frames that are
// showing at one of `at_cs`.
DecodedGif DecodeGif(const std::string& path, const std::vector<long long>& at_cs) {
  DecodedGif decoded;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return decoded;
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(gif->SWidth) *
                                    static_cast<std::size_t>(std::max(gif->SHeight, 0)));
  long long time_cs = 0;
  long long delay_cs = 0;
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  std::vector<GifPixelType> line;
  while (DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
      const bool graphics = code == GRAPHICS_EXT_FUNC_CODE;
      const bool looping = code == APPLICATION_EXT_FUNC_CODE && block != nullptr &&
                           block[0] == 11 && std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
      for (int index = 0; block != nullptr; ++index) {
        if (graphics && index == 0) {
          GraphicsControlBlock control{};
          DGifExtensionToGCB(block[0], block + 1, &control);
          delay_cs = control.DelayTime;
        }
        if (looping && index == 1 && block[0] == 3 && block[1] == 1)
          decoded.loop_count = block[2] | (block[3] << 8);
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) break;
      }
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) break;
      const GifImageDesc& desc = gif->Image;
      const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
      if (map == nullptr || desc.Left + desc.Width > gif->SWidth ||
          desc.Top + desc.Height > gif->SHeight)
        break;
      decoded.most_colours = std::max(decoded.most_colours, map->ColorCount);
      line.resize(static_cast<std::size_t>(desc.Width));
      bool ok = true;
      for (int y = 0; y < desc.Height && ok; ++y) {
        ok = DGifGetLine(gif, line.data(), desc.Width) == GIF_OK;
        for (int x = 0; x < desc.Width && ok; ++x) {
          const GifColorType colour = map->Colors[line[static_cast<std::size_t>(x)]];
          canvas[static_cast<std::size_t>(desc.Top + y) * static_cast<std::size_t>(gif->SWidth) +
                 static_cast<std::size_t>(desc.Left + x)] =
              PackRgb(Rgb8{colour.Red, colour.Green, colour.Blue});
        }
      }
      if (!ok) break;
      GifFrame frame{time_cs, delay_cs, {}};
      for (long long at : at_cs)
        if (at >= time_cs && at < time_cs + delay_cs) frame.canvas = canvas;
      decoded.frames.push_back(std::move(frame));
      time_cs += delay_cs;
      delay_cs = 0;
    }
  }
  decoded.valid = record == TERMINATE_RECORD_TYPE;
  DGifCloseFile(gif, &error);
  return decoded;
}

struct GifCase {
  const char* what;
  std::string Media::*gif;
  std::string Media::*pictures;
  int width, height;
  int most_colours;
  std::optional<int> loop_count;
};

const GifCase kGifCases[] = {
    // 16 colours, and the means of vertical pairs of them: 136, in a table of 256
    {"4:3, looping", &Media::gif, &Media::pictures, kMonitorWidth, kMonitorHeight, 256, 0},
    {"raw, once", &Media::raw_gif, &Media::raw_pictures, kPictureWidth, kPictureHeight, 16, {}},
};

TEST(RecordedGif, EachSnapshotsFrameIsThePngPicturePixelForPixel) {
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  ASSERT_EQ(media.snapshots.size(), 12u);
  std::vector<long long> at_cs;
  for (const Snapshot& snapshot : media.snapshots)
    at_cs.push_back((snapshot.at.count() + 9999) / 10000);  // the tick where it is first seen
  for (const GifCase& c : kGifCases) {
    SCOPED_TRACE(c.what);
    const DecodedGif gif = DecodeGif(media.*c.gif, at_cs);
    ASSERT_TRUE(gif.valid);
    EXPECT_EQ(gif.width, c.width);
    EXPECT_EQ(gif.height, c.height);
    EXPECT_LE(gif.most_colours, c.most_colours);
    for (std::size_t i = 0; i < media.snapshots.size(); ++i) {
      SCOPED_TRACE(media.snapshots[i].name);
      const auto showing =
          std::find_if(gif.frames.begin(), gif.frames.end(), [&](const GifFrame& f) {
            return at_cs[i] >= f.start_cs && at_cs[i] < f.start_cs + f.delay_cs;
          });
      ASSERT_NE(showing, gif.frames.end());
      int width = 0, height = 0;
      const std::vector<std::uint32_t> png =
          ReadPng(PicturePath(media.*c.pictures, media, i), width, height);
      ASSERT_EQ(width, c.width);
      ASSERT_EQ(height, c.height);
      EXPECT_TRUE(showing->canvas == png);
    }
  }
}

TEST(RecordedGif, LastsAsLongAsTheShowWithNoDelayUnderTwoHundredthsAndLoopsUnlessAsked) {
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  for (const GifCase& c : kGifCases) {
    SCOPED_TRACE(c.what);
    const DecodedGif gif = DecodeGif(media.*c.gif, {});
    ASSERT_TRUE(gif.valid);
    ASSERT_GT(gif.frames.size(), 100u);
    long long total_cs = 0;
    long long shortest = 1 << 30;
    for (const GifFrame& frame : gif.frames) {
      total_cs += frame.delay_cs;
      shortest = std::min(shortest, frame.delay_cs);
    }
    EXPECT_GE(shortest, 2);
    EXPECT_NEAR(static_cast<double>(total_cs) / 100,
                std::chrono::duration<double>(media.run.end).count(), 0.05);
    EXPECT_EQ(gif.loop_count, c.loop_count);
  }
}

TEST(RecordedPictures, RawOnesAreTheRasterisersPixelsAndThe4To3OnesItsMonitorPicture) {
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  for (std::size_t i = 0; i < media.snapshots.size(); ++i) {
    const Snapshot& snapshot = media.snapshots[i];
    SCOPED_TRACE(snapshot.name);
    std::vector<std::uint32_t> raster(kPicturePixels);
    RasteriseFrame(snapshot.frame, BlinkPhaseOn(snapshot.at.count()),
                   CursorPhaseOn(snapshot.at.count()), raster);
    std::vector<std::uint32_t> monitor(kMonitorPixels);
    ScaleToMonitor(raster, monitor);
    EXPECT_TRUE(ReadPng(PicturePath(media.raw_pictures, media, i)) == raster);
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPng(PicturePath(media.pictures, media, i), width, height) == monitor);
  }
}

// --- the video, through libavformat ---

struct VideoFile {
  AVFormatContext* format = nullptr;
  // `probe`: look into the stream's packets too, as players do; without it, only what the
  // container says is known.
  explicit VideoFile(const std::string& path, bool probe = true) {
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) == 0 && probe &&
        avformat_find_stream_info(format, nullptr) < 0)
      avformat_close_input(&format);
  }
  ~VideoFile() { avformat_close_input(&format); }
};

struct Decoder {
  AVCodecContext* context = nullptr;
  ~Decoder() { avcodec_free_context(&context); }
};

// A decoder for stream `index`; `container_colours`: whether it is told the colours that the
// container gives, or must find them in the stream.
bool OpenDecoder(const VideoFile& file, int index, Decoder& decoder, bool container_colours) {
  const AVStream* stream = file.format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return false;
  decoder.context = avcodec_alloc_context3(codec);
  if (avcodec_parameters_to_context(decoder.context, stream->codecpar) < 0) return false;
  if (!container_colours) {
    decoder.context->color_range = AVCOL_RANGE_UNSPECIFIED;
    decoder.context->color_primaries = AVCOL_PRI_UNSPECIFIED;
    decoder.context->color_trc = AVCOL_TRC_UNSPECIFIED;
    decoder.context->colorspace = AVCOL_SPC_UNSPECIFIED;
  }
  return avcodec_open2(decoder.context, codec, nullptr) == 0;
}

// Feeds the decoder every packet of stream `index` of `file` and then the end of the stream,
// handing each decoded frame to `take`.
void DecodeStream(const VideoFile& file, int index, AVCodecContext* context,
                  const std::function<void(const AVFrame&)>& take) {
  // One packet and one frame are used again for the whole stream, so what `take` is given is valid
  // only during that call and must be copied if it is needed later.
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&] {
    while (avcodec_receive_frame(context, frame) == 0) take(*frame);
  };
  while (av_read_frame(file.format, packet) == 0) {
    // The file hands out the packets of all its streams mixed together. Those of other streams are
    // skipped, but every packet is released. Taking all waiting frames after each one keeps the
    // decoder ready to accept the next.
    if (packet->stream_index == index) avcodec_send_packet(context, packet);
    av_packet_unref(packet);
    drain();
  }
  // A null packet tells the decoder that the stream has ended, and it then gives up the frames it
  // was holding back. Without it the last frames would be missing.
  avcodec_send_packet(context, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
}

// What a BT.709 limited-range decoder shows for a pixel, with the published matrix.
std::uint32_t Bt709ToRgb(int y, int cb, int cr) {
  const double luma = 1.164383 * (y - 16);
  const auto channel = [](double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  };
  return PackRgb(Rgb8{channel(luma + 1.792741 * (cr - 128)),
                      channel(luma - 0.213249 * (cb - 128) - 0.532909 * (cr - 128)),
                      channel(luma + 2.112402 * (cb - 128))});
}

// A 4:2:0 picture of kVideoWidth x kVideoHeight as colours, each pixel with the colour sample
// of its 2x2 square.
std::vector<std::uint32_t> PictureOf(const std::uint8_t* const planes[3], const int strides[3]) {
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kVideoWidth) * kVideoHeight);
  for (int y = 0; y < kVideoHeight; ++y)
    for (int x = 0; x < kVideoWidth; ++x)
      rgb[static_cast<std::size_t>(y) * kVideoWidth + static_cast<std::size_t>(x)] =
          Bt709ToRgb(planes[0][y * strides[0] + x], planes[1][(y / 2) * strides[1] + x / 2],
                     planes[2][(y / 2) * strides[2] + x / 2]);
  return rgb;
}

long long TickOf(PlatformTime at) {
  return (at.count() * kVideoTicksPerSecond + 999999) / 1000000;  // the first refresh showing it
}

// The pictures of the video's frames showing at each of `ticks` (in order), as colours.
std::vector<std::vector<std::uint32_t>> VideoPicturesAt(const std::string& path,
                                                        const std::vector<long long>& ticks) {
  std::vector<std::vector<std::uint32_t>> pictures;
  VideoFile file(path);
  Decoder decoder;
  if (file.format == nullptr || !OpenDecoder(file, 0, decoder, true)) return pictures;
  const AVRational time_base = file.format->streams[0]->time_base;
  AVFrame* showing = av_frame_alloc();
  const auto take_showing = [&] {
    const std::uint8_t* const planes[3] = {showing->data[0], showing->data[1], showing->data[2]};
    pictures.push_back(PictureOf(planes, showing->linesize));
  };
  DecodeStream(file, 0, decoder.context, [&](const AVFrame& frame) {
    const long long tick = av_rescale_q(frame.best_effort_timestamp, time_base,
                                        {1, static_cast<int>(kVideoTicksPerSecond)});
    while (pictures.size() < ticks.size() && tick > ticks[pictures.size()] &&
           showing->data[0] != nullptr)
      take_showing();
    av_frame_unref(showing);
    av_frame_ref(showing, &frame);
  });
  while (pictures.size() < ticks.size() && showing->data[0] != nullptr) take_showing();
  av_frame_free(&showing);
  return pictures;
}

// How close a video picture is to the raster picture it shows, each raster dot a 2x2 square.
struct Likeness {
  double psnr_db = 0;
  // The 95th percentile of the colour error (the distance in RGB) over the pixels of coloured
  // strokes: dots of a colour that is not grey, beside a dot of another colour.
  double stroke_error = 0;
};

double Distance(std::uint32_t a, std::uint32_t b) {
  double squared = 0;
  for (int shift : {16, 8, 0}) {
    const double difference = static_cast<double>((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
    squared += difference * difference;
  }
  return std::sqrt(squared);
}

bool Coloured(std::uint32_t rgb) {
  const int red = static_cast<int>(rgb >> 16), green = static_cast<int>((rgb >> 8) & 0xFF),
            blue = static_cast<int>(rgb & 0xFF);
  return std::max({red, green, blue}) - std::min({red, green, blue}) >= 32;
}

Likeness Compare(const std::vector<std::uint32_t>& video, const std::vector<std::uint32_t>& png) {
  double squared = 0;
  std::vector<double> stroke_errors;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const std::uint32_t dot = png[static_cast<std::size_t>(y * kPictureWidth + x)];
      const auto at = [&](int dx, int dy) {
        const int nx = std::clamp(x + dx, 0, kPictureWidth - 1);
        const int ny = std::clamp(y + dy, 0, kPictureHeight - 1);
        return png[static_cast<std::size_t>(ny * kPictureWidth + nx)];
      };
      const bool stroke = Coloured(dot) && (at(-1, 0) != dot || at(1, 0) != dot ||
                                            at(0, -1) != dot || at(0, 1) != dot);
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
          const std::uint32_t shown = video[static_cast<std::size_t>(2 * y + sy) * kVideoWidth +
                                            static_cast<std::size_t>(2 * x + sx)];
          const double distance = Distance(shown, dot);
          squared += distance * distance;
          if (stroke) stroke_errors.push_back(distance);
        }
    }
  Likeness likeness;
  const double mse = squared / (3.0 * kVideoWidth * kVideoHeight);
  likeness.psnr_db = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
  if (!stroke_errors.empty()) {
    const auto p95 =
        stroke_errors.begin() + static_cast<std::ptrdiff_t>(stroke_errors.size() * 95 / 100);
    std::nth_element(stroke_errors.begin(), p95, stroke_errors.end());
    likeness.stroke_error = *p95;
  }
  return likeness;
}

TEST(RecordedVideo, IsH264InYuv420pAtTwiceTheRasterShownAt4To3LastingAsLongAsTheShow) {
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  VideoFile file(media.video);
  ASSERT_NE(file.format, nullptr);
  ASSERT_EQ(file.format->nb_streams, 1u);  // no audio track
  const AVStream* stream = file.format->streams[0];
  const AVCodecParameters* codec = stream->codecpar;
  EXPECT_EQ(codec->codec_type, AVMEDIA_TYPE_VIDEO);
  EXPECT_EQ(codec->codec_id, AV_CODEC_ID_H264);
  EXPECT_EQ(codec->format, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(codec->profile, 77);  // Main: plays on every browser and phone
  EXPECT_LE(codec->level, 42);
  EXPECT_EQ(codec->width, 2 * kPictureWidth);
  EXPECT_EQ(codec->height, 2 * kPictureHeight);
  const AVRational aspect = av_mul_q(codec->sample_aspect_ratio, {codec->width, codec->height});
  EXPECT_EQ(av_cmp_q(aspect, {4, 3}), 0) << aspect.num << ":" << aspect.den;
  EXPECT_NEAR(static_cast<double>(file.format->duration) / AV_TIME_BASE,
              std::chrono::duration<double>(media.run.end).count(), 0.05);
}

// A player can start before it has the whole file only if the index, "moov", comes before the
// picture data, "mdat".
TEST(RecordedVideo, KeepsItsIndexAtTheFront) {
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  std::ifstream file(media.video, std::ios::binary);
  std::string head(64 * 1024, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  const std::size_t moov = head.find("moov");
  const std::size_t mdat = head.find("mdat");
  ASSERT_NE(moov, std::string::npos);
  // If "mdat" is not within the first 64 KiB while "moov" is, the index is in front all the same.
  EXPECT_TRUE(mdat == std::string::npos || moov < mdat);
}

// BT.709 primaries, transfer and matrix, limited range: in the stream, for players that read
// only the H.264 headers, and in the container, for those that read only the MP4's boxes.
TEST(RecordedVideo, SaysItsColoursAreBt709InLimitedRangeInTheStreamAndInTheContainer) {
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  struct Colours {
    AVColorRange range;
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    AVColorSpace matrix;
    bool operator==(const Colours&) const = default;
  };
  const Colours bt709{AVCOL_RANGE_MPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709};

  const VideoFile container(media.video, /*probe=*/false);
  ASSERT_NE(container.format, nullptr);
  const AVCodecParameters* boxes = container.format->streams[0]->codecpar;
  EXPECT_TRUE((Colours{boxes->color_range, boxes->color_primaries, boxes->color_trc,
                       boxes->color_space} == bt709));

  const VideoFile file(media.video);
  Decoder decoder;
  ASSERT_NE(file.format, nullptr);
  ASSERT_TRUE(OpenDecoder(file, 0, decoder, /*container_colours=*/false));
  std::optional<Colours> stream;
  std::optional<AVChromaLocation> siting;
  DecodeStream(file, 0, decoder.context, [&](const AVFrame& frame) {
    if (stream) return;
    stream = Colours{frame.color_range, frame.color_primaries, frame.color_trc, frame.colorspace};
    siting = frame.chroma_location;
  });
  ASSERT_TRUE(stream.has_value());
  EXPECT_TRUE(*stream == bt709);
  EXPECT_EQ(siting, AVCHROMA_LOC_CENTER);  // each colour sample in the middle of its 2x2 dot
}

// Every picture worth a snapshot, as the video shows it: near the PNG overall, and coloured
// strokes one dot wide keep their colour (4:2:0 at the raster's own size took the blue notes
// of scene 2 from (85,85,255) to about (99,89,195)).
TEST(RecordedVideo, ShowsEverySnapshotAbove45DbWithColouredStrokesWithin24) {
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  std::vector<long long> ticks;
  for (const Snapshot& snapshot : media.snapshots) ticks.push_back(TickOf(snapshot.at));
  const std::vector<std::vector<std::uint32_t>> shown = VideoPicturesAt(media.video, ticks);
  ASSERT_EQ(shown.size(), media.snapshots.size());
  for (std::size_t i = 0; i < media.snapshots.size(); ++i) {
    SCOPED_TRACE(media.snapshots[i].name);
    const std::vector<std::uint32_t> png = ReadPng(PicturePath(media.raw_pictures, media, i));
    ASSERT_EQ(png.size(), kPicturePixels);
    const Likeness likeness = Compare(shown[i], png);
    std::printf("%-18s %5.1f dB, coloured strokes' 95th percentile error %4.1f\n",
                media.snapshots[i].name.c_str(), likeness.psnr_db, likeness.stroke_error);
    EXPECT_GE(likeness.psnr_db, 45.0);
    EXPECT_LE(likeness.stroke_error, 24.0);
  }
}

// A seek can start decoding only at a keyframe, and `ffmpeg -ss T` shows the first frame at or
// after T: so keyframes come at least every 2 s and no frame lasts more than half a second.
TEST(RecordedVideo, HasAKeyframeEveryTwoSecondsAndAFrameEveryHalfSecond) {
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  VideoFile file(media.video);
  ASSERT_NE(file.format, nullptr);
  const AVRational time_base = file.format->streams[0]->time_base;
  std::vector<double> starts;
  std::vector<double> keyframes;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(file.format, packet) == 0) {
    const double at = static_cast<double>(packet->pts) * av_q2d(time_base);
    starts.push_back(at);
    if ((packet->flags & AV_PKT_FLAG_KEY) != 0) keyframes.push_back(at);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  const double end = std::chrono::duration<double>(media.run.end).count();
  const auto longest_gap = [end](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    double longest = times.empty() ? end : times.front();
    for (std::size_t i = 1; i < times.size(); ++i)
      longest = std::max(longest, times[i] - times[i - 1]);
    return std::max(longest, times.empty() ? 0 : end - times.back());
  };
  ASSERT_FALSE(keyframes.empty());
  EXPECT_EQ(keyframes.front(), 0);
  EXPECT_LE(longest_gap(keyframes), 2.0 + 1e-6);
  EXPECT_LE(longest_gap(starts), 0.5 + 1e-6);
  // Enough keyframes to seek well, not so many that each hold is stored whole again and again.
  EXPECT_LT(keyframes.size(), static_cast<std::size_t>(end / 2 * 1.5));
}

// `ffmpeg -ss T -i show.mp4 -frames:v 1`, as a thumbnailer asks for a picture, in the middle
// of each title page's hold, where the stored frame of the page used to be seconds before.
TEST(RecordedVideo, SeeksToTheRightPictureInTheMiddleOfEveryTitlePage) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no ffmpeg program here";
  const Media& media = Recorded();
  ASSERT_EQ(media.error, "");
  ASSERT_EQ(media.hold_ends.size(), media.snapshots.size());
  TempFolder folder;
  for (std::size_t i = 0; i < 5; ++i) {  // the logo page and the four title cards
    const Snapshot& snapshot = media.snapshots[i];
    SCOPED_TRACE(snapshot.name);
    ASSERT_LT(media.hold_ends[i], PlatformTime::max());
    const double middle =
        std::chrono::duration<double>(snapshot.at + (media.hold_ends[i] - snapshot.at) / 2).count();
    const std::string picture = folder / "seek.yuv";
    char seek[32];
    std::snprintf(seek, sizeof seek, "%.3f", middle);
    const std::string command = "ffmpeg -v error -y -ss " + std::string(seek) + " -i " +
                                Quoted(media.video) + " -frames:v 1 -f rawvideo -pix_fmt yuv420p " +
                                Quoted(picture);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string planes = ReadFile(picture);
    const std::size_t luma = static_cast<std::size_t>(kVideoWidth) * kVideoHeight;
    ASSERT_EQ(planes.size(), luma * 3 / 2);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(planes.data());
    const std::uint8_t* const plane_starts[3] = {bytes, bytes + luma, bytes + luma * 5 / 4};
    const int strides[3] = {kVideoWidth, kVideoWidth / 2, kVideoWidth / 2};
    const Likeness likeness = Compare(PictureOf(plane_starts, strides),
                                      ReadPng(PicturePath(media.raw_pictures, media, i)));
    EXPECT_GE(likeness.psnr_db, 45.0) << "at " << seek << " s";
  }
}

TEST(RecordedVideo, AMissingEncoderGivesTheFailureAndLeavesNothing) {
  TempFolder folder;
  {
    OutputSet outputs;
    OutputFile* file = outputs.Open(folder / "show.mp4");
    ASSERT_NE(file, nullptr);
    const VideoSink video(*file, {}, "no-such-encoder");
    EXPECT_EQ(outputs.Error(), "cannot write " + folder / "show.mp4" +
                                   ": finding the H.264 encoder: this FFmpeg's libavcodec has no "
                                   "no-such-encoder");
  }
  EXPECT_TRUE(folder.Entries().empty());
}

// A short program that rings the bell at 0.5 s and holds a 440 Hz tone from 1.5 s to 2 s.
int BellAndTone(Platform& platform, const Frame& display) {
  ConsoleInit(platform, display);
  // The delays add up to 2500 ms. The last one leaves silence after the tone, so that the test can
  // hear it stop.
  return RunProgram([] {
    Delay(500);
    WriteText("\a");
    Delay(1000);
    Sound(440);
    Delay(500);
    NoSound();
    Delay(500);
  });
}

// Mono samples of the video's sound track, decoded.
std::vector<float> DecodeSound(const std::string& path, int& sample_rate) {
  std::vector<float> samples;
  VideoFile file(path);
  if (file.format == nullptr) return samples;
  const int index = av_find_best_stream(file.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return samples;
  Decoder decoder;
  if (!OpenDecoder(file, index, decoder, true)) return samples;
  sample_rate = decoder.context->sample_rate;
  DecodeStream(file, index, decoder.context, [&](const AVFrame& frame) {
    const auto* data = reinterpret_cast<const float*>(frame.data[0]);
    samples.insert(samples.end(), data, data + frame.nb_samples);
  });
  return samples;
}

TEST(RecordedVideo, CarriesTheBellAndTonesOfAShowThatSoundsThemAsASoundTrack) {
  TempFolder folder;
  RecordOptions options;
  options.show = BellAndTone;
  OutputSet outputs;
  OutputFile* file = outputs.Open(folder / "sound.mp4");
  ASSERT_NE(file, nullptr);
  {
    VideoSink video(*file, {.sound = true});
    RecordingSink* const sinks[] = {&video};
    const ShowRun run = RecordShow(options, sinks);
    EXPECT_EQ(run.tones, 2);  // the bell and the tone
    EXPECT_EQ(run.end.count(), 2500000);
  }
  ASSERT_TRUE(outputs.Commit()) << outputs.Error();

  VideoFile video(folder / "sound.mp4");
  ASSERT_NE(video.format, nullptr);
  ASSERT_EQ(video.format->nb_streams, 2u);
  int sample_rate = 0;
  const std::vector<float> samples = DecodeSound(folder / "sound.mp4", sample_rate);
  ASSERT_GT(sample_rate, 0);
  EXPECT_NEAR(static_cast<double>(samples.size()) / sample_rate, 2.5, 0.1);
  // What the track holds from `from_s` to `to_s`: its loudness and its pitch, from the sign
  // changes.
  struct Stretch {
    double from_s, to_s;
    bool sounding;
    double pitch_hz;
  };
  const Stretch stretches[] = {{0.05, 0.45, false, 0},
                               {0.55, 0.65, true, kBeepHz},
                               {0.8, 1.4, false, 0},
                               {1.55, 1.95, true, 440},
                               {2.1, 2.4, false, 0}};
  for (const Stretch& stretch : stretches) {
    SCOPED_TRACE(std::to_string(stretch.from_s) + " s to " + std::to_string(stretch.to_s) + " s");
    const auto from = static_cast<std::size_t>(stretch.from_s * sample_rate);
    const auto to = std::min(samples.size(), static_cast<std::size_t>(stretch.to_s * sample_rate));
    ASSERT_LT(from, to);
    double energy = 0;
    int sign_changes = 0;
    for (std::size_t i = from; i < to; ++i) {
      energy += samples[i] * samples[i];
      if (i > from && (samples[i] >= 0) != (samples[i - 1] >= 0)) ++sign_changes;
    }
    const double rms = std::sqrt(energy / static_cast<double>(to - from));
    if (!stretch.sounding) {
      EXPECT_LT(rms, 0.01);
      continue;
    }
    EXPECT_GT(rms, 0.15);
    const double pitch_hz = sign_changes / 2.0 / (stretch.to_s - stretch.from_s);
    EXPECT_NEAR(pitch_hz, stretch.pitch_hz, stretch.pitch_hz * 0.03);
  }
}

}  // namespace
}  // namespace ansicomic::testing
