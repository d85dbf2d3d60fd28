// An MP4 file written by a thread of its own, so that the show, the rasteriser and the colour
// conversion go on while the encoders work: the caller sets up the streams, each with the
// encoder that makes its packets, and then hands over frames as the show plays; the thread
// encodes them and interleaves the packets into the file. A stream whose packets the caller
// makes itself (subtitles, which FFmpeg encodes a caption at a time with no frames) gets them
// written as they are.
//
// The queue holds a few frames at most, so memory does not grow with the show: Send() waits
// while it is full. A failure stops the work; the first one is kept, to be told by the caller.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace ansicomic {

// What FFmpeg says an error code means.
std::string AvReason(int error);

class Mp4Writer {
 public:
  struct Failure {
    std::string step;  // "encoding the video" ...
    std::string reason;
  };

  Mp4Writer() = default;
  // Stops the thread if it still runs; whatever was not finished is left unfinished.
  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // Starts the container for the file at `path`; false on failure.
  bool Open(const std::string& path);
  // Whether the encoders must put their headers into the stream's parameters, which the
  // container keeps once at the front (AV_CODEC_FLAG_GLOBAL_HEADER), rather than into the packets.
  bool WantsGlobalHeaders() const;
  // A stream of the packets that `encoder` (opened) makes, called `what` in failures ("the
  // video"); the writer owns the encoder from now on. Its index, or -1 on failure.
  int AddStream(AVCodecContext* encoder, const char* what);
  // A stream of packets that the caller makes with `encoder` (opened), which the writer owns from
  // now on but never uses: the caller may, until Finish(). Its index, or -1 on failure.
  int AddPacketStream(AVCodecContext* encoder, const char* what);
  // Names the language of stream `stream` (ISO 639-2, "eng"), before Start().
  void SetLanguage(int stream, const char* language);
  // Writes the header with the muxer's `options` (which it may consume) and starts the thread.
  bool Start(AVDictionary** options);

  // Hands `frame`, owned by the writer from now on, to stream `stream`'s encoder.
  void Send(int stream, AVFrame* frame);
  // Hands `packet`, timed in the encoder's time base and owned by the writer from now on, to the
  // file, for a stream added with AddPacketStream.
  void SendPacket(int stream, AVPacket* packet);
  // Ends every stream, writes the index and closes the file; false on failure.
  bool Finish();

  bool Failed() const { return failed_.load(); }
  // The first failure, once Failed().
  Failure FirstFailure();

 private:
  struct Stream {
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    const char* what = "";
    bool packets = false;  // made by the caller: nothing to encode or flush
  };
  struct Job {
    int stream = -1;  // -1: the end
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;  // instead of a frame
  };

  bool Check(int result, const char* step, const char* what = "");
  void Run();
  bool Encode(Stream& stream, const AVFrame* frame);
  bool Write(Stream& stream, AVPacket* packet);
  void Queue(Job job);
  void Stop(bool finish);
  void Release();

  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::vector<Stream> streams_;
  std::thread thread_;
  bool finished_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool finish_ = false;  // with the end: finish the file, or only stop
  std::atomic<bool> failed_ = false;
  Failure failure_;
};

}  // namespace ansicomic
