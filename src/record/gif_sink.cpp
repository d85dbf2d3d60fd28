/*
 * Turns the sampler's pictures into GIF frames, keeping one encoded frame back until another takes
 * its place, so that unchanged pictures can still lengthen its delay. Presented frames go through
 * the sampler to Show, which draws them, finds what differs from the canvas, sends the pending
 * frame to giflib and encodes the new one. giflib's bytes come back through Output into a buffer
 * that goes to the file in larger pieces. Once failed_ is set, Show and WritePending do nothing
 * more. End has to run for the last frame and the trailer to reach the file.
 */
#include "record/gif_sink.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>

#include "files/output_files.h"

namespace ansicomic {

namespace {

constexpr std::size_t kFlushBytes = 64 * 1024;
constexpr long long kLongestDelay = 65535;  // the field's 16 bits

// A GIF colour table has a power of two entries, at least 2.
int TableSize(std::size_t colours) {
  // GifMakeMapObject refuses a count that is no power of two, so the size is rounded up: 1 colour
  // gives 2, 5 give 8, 136 give 256.
  int size = 2;
  while (static_cast<std::size_t>(size) < colours) size *= 2;
  return size;
}

}  // namespace

// The members are made in the order the class declares them: drawn_ has to stay before width_ and
// height_, and these before canvas_, since each is computed from the ones before it.
GifSink::GifSink(OutputFile& file, PictureAspect aspect, Looping looping)
    : file_(file),
      sampler_(kGifTicksPerSecond, kGifShortestDelay,
               [this](const SampledPicture& picture, long long start, long long end) {
                 Show(picture, start, end);
               }),
      looping_(looping),
      drawn_(aspect),
      width_(drawn_.Width()),
      height_(drawn_.Height()),
      canvas_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
  int error = 0;
  gif_ = EGifOpen(this, &GifSink::Output, &error);
  if (gif_ == nullptr) {
    file_.Fail("starting the GIF", GifErrorString(error));
    failed_ = true;
    return;
  }
  EGifSetGifVersion(gif_, true);  // delays need GIF89a
}

GifSink::~GifSink() {
  // End sets gif_ to null, so this closes only a GIF that was never ended. Closing still sends
  // bytes through Output, so the file has to outlive the sink.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

// giflib takes a return value other than `length` as a failed write. The 0 makes the giflib call
// in progress fail, and Check then sees that result.
int GifSink::Output(GifFileType* gif, const std::uint8_t* bytes, int length) {
  auto* sink = static_cast<GifSink*>(gif->UserData);
  sink->buffer_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  if (sink->buffer_.size() >= kFlushBytes) {
    if (!sink->file_.Write(sink->buffer_)) return 0;
    sink->buffer_.clear();
  }
  return length;
}

// Only the first failure is reported; later ones just return false, so the step named is the one
// where the trouble began.
bool GifSink::Check(int result, const char* step) {
  if (result == GIF_OK) return true;
  if (!failed_) {
    // A failed write has been kept by the file already, with the system's reason.
    file_.Fail(step, GifErrorString(gif_->Error));
    failed_ = true;
  }
  return false;
}

// The bounds are inclusive. If only pixels (2,1) and (5,3) differ, the result is left 2, top 1,
// right 5, bottom 3. With no difference top stays -1 and the result is false.
bool GifSink::ChangedRectangle(int& left, int& top, int& right, int& bottom) const {
  const auto width = static_cast<std::size_t>(width_);
  left = width_;
  right = -1;
  top = -1;
  bottom = -1;
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* now = picture_.data() + static_cast<std::size_t>(y) * width;
    const std::uint32_t* was = canvas_.data() + static_cast<std::size_t>(y) * width;
    if (std::equal(now, now + width, was)) continue;
    if (top < 0) top = y;
    bottom = y;
    // The row is known to differ somewhere, so both scans stop at a differing pixel and need no
    // check against the row's ends.
    int x = 0;
    while (now[x] == was[x]) ++x;
    left = std::min(left, x);
    x = width_ - 1;
    while (now[x] == was[x]) --x;
    right = std::max(right, x);
  }
  return top >= 0;
}

// The rectangle's pixels as indices into a table of the colours it uses.
void GifSink::Encode(PendingFrame& frame, int left, int top, int right, int bottom) {
  frame.valid = true;
  frame.left = left;
  frame.top = top;
  frame.width = right - left + 1;
  frame.height = bottom - top + 1;
  frame.palette.clear();
  frame.indices.resize(static_cast<std::size_t>(frame.width) *
                       static_cast<std::size_t>(frame.height));
  std::uint32_t last_colour = 0;
  std::uint8_t last_index = 0;
  bool have_last = false;
  std::uint8_t* out = frame.indices.data();
  for (int y = top; y <= bottom; ++y) {
    const std::uint32_t* row =
        picture_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int x = left; x <= right; ++x) {
      const std::uint32_t colour = row[x];
      // A run of one colour skips the search through the palette. have_last is needed because a
      // first pixel of 0 (black) equals last_colour's starting value and would otherwise never
      // enter the palette.
      if (!have_last || colour != last_colour) {
        auto found = std::find(frame.palette.begin(), frame.palette.end(), colour);
        if (found == frame.palette.end()) {
          if (frame.palette.size() == 256) {
            found = frame.palette.begin();  // cannot happen: a text screen shows 16 colours,
                                            // its 4:3 picture 136
          } else {
            frame.palette.push_back(colour);
            found = frame.palette.end() - 1;
          }
        }
        last_colour = colour;
        last_index = static_cast<std::uint8_t>(found - frame.palette.begin());
        have_last = true;
      }
      *out++ = last_index;
    }
  }
}

void GifSink::Show(const SampledPicture& picture, long long start_tick, long long end_tick) {
  if (file_.SetFailed()) failed_ = true;  // another output failed: nothing will be kept
  if (failed_) return;
  const long long delay = end_tick - start_tick;
  picture_ = drawn_.Draw(picture.frame, picture.blink_phase_on, picture.cursor_phase_on);
  int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
  if (!first_ && !ChangedRectangle(left, top, right, bottom)) {
    pending_.delay += delay;  // the same picture: the frame before it lasts longer
    return;
  }
  // The pending frame has to go out before Encode overwrites its rectangle, palette and indices.
  WritePending();
  if (failed_) return;
  Encode(pending_, left, top, right, bottom);
  pending_.delay = delay;
  // Outside the encoded rectangle the picture equals the canvas already, so after this copy the
  // canvas is what the GIF shows once pending_ is written.
  std::copy(picture_.begin(), picture_.end(), canvas_.begin());
}

void GifSink::WritePending() {
  if (!pending_.valid || failed_) return;
  // Cleared at once, so that a second call, such as the one in End, does not write the same frame
  // again.
  pending_.valid = false;
  const int table_size = TableSize(pending_.palette.size());
  // Entries past the palette stay zero and no index points at them: 5 colours leave 3 of 8 unused.
  std::vector<GifColorType> colours(static_cast<std::size_t>(table_size));
  for (std::size_t i = 0; i < pending_.palette.size(); ++i)
    colours[i] = {static_cast<GifByteType>(pending_.palette[i] >> 16),
                  static_cast<GifByteType>(pending_.palette[i] >> 8),
                  static_cast<GifByteType>(pending_.palette[i])};
  // giflib copies the map wherever it is passed below, so this one is freed here on each way out.
  ColorMapObject* map = GifMakeMapObject(table_size, colours.data());
  if (map == nullptr) {
    file_.Fail("making a colour table", "out of memory");
    failed_ = true;
    return;
  }
  // The screen descriptor has to precede everything else in the file, so it waits for the first
  // frame, whose table also serves as the global one.
  if (first_) {
    first_ = false;
    if (!Check(EGifPutScreenDesc(gif_, width_, height_, 8, 0, map), "writing the GIF's screen") ||
        (looping_ == Looping::kForEver && !WriteLooping())) {
      GifFreeMapObject(map);
      return;
    }
  }
  // Long delays are split into frames that draw nothing new.
  long long delay = pending_.delay;
  bool image_written = false;
  // One image is written even for a delay of 0. A delay of 70000 gives the image 65535 and a
  // second, one-pixel frame the other 4465.
  while (!failed_ && (!image_written || delay > 0)) {
    GraphicsControlBlock control{};
    // Each frame stays on screen under the next one, which draws only its own rectangle; any other
    // disposal would lose the pixels around it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    control.DelayTime = static_cast<int>(std::min(delay, kLongestDelay));
    delay -= control.DelayTime;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    if (!Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension.data()),
               "writing a GIF frame"))
      break;
    if (!image_written) {
      if (!Check(EGifPutImageDesc(gif_, pending_.left, pending_.top, pending_.width,
                                  pending_.height, false, map),
                 "writing a GIF frame"))
        break;
      for (int y = 0; y < pending_.height && !failed_; ++y)
        Check(EGifPutLine(gif_,
                          pending_.indices.data() + static_cast<std::size_t>(y) *
                                                        static_cast<std::size_t>(pending_.width),
                          pending_.width),
              "writing a GIF frame");
      image_written = true;
    } else {
      // One unchanged pixel carries the extra delay.
      GifPixelType same = pending_.indices[0];
      if (!Check(EGifPutImageDesc(gif_, pending_.left, pending_.top, 1, 1, false, map),
                 "writing a GIF frame") ||
          !Check(EGifPutLine(gif_, &same, 1), "writing a GIF frame"))
        break;
    }
  }
  GifFreeMapObject(map);
}

// The NETSCAPE2.0 application extension, right after the screen: sub-block 1 holds the number
// of times to play again, 0 for ever.
bool GifSink::WriteLooping() {
  static constexpr char kApplication[] = "NETSCAPE2.0";
  static constexpr GifByteType kLoopForEver[] = {1, 0, 0};
  // sizeof counts the string's closing null, so 1 is taken off and 11 bytes are sent.
  return Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "writing the GIF's loop") &&
         Check(EGifPutExtensionBlock(gif_, sizeof kApplication - 1, kApplication),
               "writing the GIF's loop") &&
         Check(EGifPutExtensionBlock(gif_, sizeof kLoopForEver, kLoopForEver),
               "writing the GIF's loop") &&
         Check(EGifPutExtensionTrailer(gif_), "writing the GIF's loop");
}

void GifSink::End(PlatformTime at) {
  // This may still call Show with the last picture, so it comes before WritePending.
  sampler_.End(at);
  WritePending();
  if (gif_ == nullptr) return;
  int error = 0;
  const int result = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (failed_) return;
  if (result != GIF_OK) {
    file_.Fail("finishing the GIF", GifErrorString(error));
    failed_ = true;
    return;
  }
  // Closing has just added the trailer to the buffer, so this last write can only come after it.
  if (!buffer_.empty()) file_.Write(buffer_);
  buffer_.clear();
}

}  // namespace ansicomic
