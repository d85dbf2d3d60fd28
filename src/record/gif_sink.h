// The show as an animated GIF (giflib): the window rasteriser's pictures, at 4:3 or as they are
// (see picture_aspect.h), exact to the pixel. A VGA text screen shows at most 16 colours at a
// time (136 with the means of the 4:3 picture), so each frame carries a colour table of its own
// with every colour it uses: no dithering, no loss. Each frame encodes only the rectangle that
// changed. Delays are whole hundredths of a second and never under 2, since browsers slow
// shorter ones down to a tenth (see FrameSampler). The GIF loops for ever (the NETSCAPE2.0
// extension with a loop count of 0), since one that has ended shows only its last frame, a
// black screen; or it plays once and stops there.
//
// The file is written as the show plays; memory holds a few pictures, whatever the length.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "record/frame_sampler.h"
#include "record/picture_aspect.h"
#include "record/recorder.h"

struct GifFileType;

namespace ansicomic {

class OutputFile;

inline constexpr long long kGifTicksPerSecond = 100;
inline constexpr long long kGifShortestDelay = 2;

class GifSink final : public RecordingSink {
 public:
  enum class Looping : std::uint8_t { kForEver, kOnce };
  explicit GifSink(OutputFile& file, PictureAspect aspect = PictureAspect::k4By3,
                   Looping looping = Looping::kForEver);
  ~GifSink() override;
  GifSink(const GifSink&) = delete;
  GifSink& operator=(const GifSink&) = delete;

  void Present(const Frame& frame, PlatformTime at) override { sampler_.Present(frame, at); }
  void Snap(const Snapshot& /*snapshot*/) override { sampler_.Hold(); }
  void End(PlatformTime at) override;

 private:
  // A frame encoded once its delay is known: the next picture may turn out the same.
  struct PendingFrame {
    bool valid = false;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::uint8_t> indices;   // width x height, row by row
    long long delay = 0;                 // hundredths of a second
  };

  void Show(const SampledPicture& picture, long long start_tick, long long end_tick);
  bool ChangedRectangle(int& left, int& top, int& right, int& bottom) const;
  void Encode(PendingFrame& frame, int left, int top, int right, int bottom);
  void WritePending();
  bool WriteLooping();
  bool Check(int result, const char* step);
  static int Output(GifFileType* gif, const std::uint8_t* bytes, int length);

  OutputFile& file_;
  FrameSampler sampler_;
  GifFileType* gif_ = nullptr;
  Looping looping_;
  bool failed_ = false;
  bool first_ = true;
  AspectPicture drawn_;
  int width_;
  int height_;
  std::span<const std::uint32_t> picture_;  // the picture to show next, drawn by `drawn_`
  std::vector<std::uint32_t> canvas_;       // what the GIF shows so far
  PendingFrame pending_;
  std::string buffer_;  // bytes from giflib on their way to the file
};

}  // namespace ansicomic
