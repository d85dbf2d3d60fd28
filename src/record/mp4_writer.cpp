/*
 * Runs FFmpeg's encoders and muxer on a worker thread fed through a short queue. The calls go in
 * order: Open, the streams and their languages, Start, then Send and SendPacket, and Finish. Queue
 * appends jobs and Run takes them, encoding frames and writing ready-made packets directly. The
 * mutex guards the queue, finish_ and the kept failure; format_ and streams_ have no lock of their
 * own, so they must not be changed between Start and the thread's join.
 */
#include "record/mp4_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <pthread.h>
#include <signal.h>

#include <array>
#include <system_error>

namespace ansicomic {

namespace {

// Enough to keep the encoder busy while the next pictures are drawn (the show draws them faster
// than x264 encodes them), few enough that memory stays small: a 1440x800 picture is 1.7 MB.
constexpr std::size_t kMostQueued = 4;

}  // namespace

std::string AvReason(int error) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(error, text.data(), text.size());
  return text.data();
}

// The thread has to be joined before Release frees the encoders and the container it works with.
Mp4Writer::~Mp4Writer() {
  Stop(false);
  Release();
}

// Takes the mutex on failure, so it must not be called with the mutex held. The lock also keeps
// two threads from both storing a first failure.
bool Mp4Writer::Check(int result, const char* step, const char* what) {
  if (result >= 0) return true;
  std::lock_guard lock(mutex_);
  if (!failed_) {
    failure_ = {std::string(step) + what, AvReason(result)};
    failed_ = true;
  }
  return false;
}

Mp4Writer::Failure Mp4Writer::FirstFailure() {
  std::lock_guard lock(mutex_);
  return failure_;
}

bool Mp4Writer::Open(const std::string& path) {
  if (!Check(avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str()),
             "starting the MP4"))
    return false;
  packet_ = av_packet_alloc();
  if (packet_ == nullptr) return Check(AVERROR(ENOMEM), "starting the MP4");
  return Check(avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE),
               "opening the temporary file");
}

bool Mp4Writer::WantsGlobalHeaders() const {
  return format_ != nullptr && (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

int Mp4Writer::AddStream(AVCodecContext* encoder, const char* what) {
  // Listed before anything can fail, so that Release frees the encoder even when -1 is returned,
  // and AddPacketStream can count on streams_.back().
  streams_.push_back({encoder, nullptr, what});
  if (format_ == nullptr || failed_) return -1;
  Stream& added = streams_.back();
  added.stream = avformat_new_stream(format_, nullptr);
  if (added.stream == nullptr) {
    Check(AVERROR(ENOMEM), "starting ", what);
    return -1;
  }
  if (!Check(avcodec_parameters_from_context(added.stream->codecpar, encoder), "starting ", what))
    return -1;
  added.stream->time_base = encoder->time_base;
  added.stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
  return static_cast<int>(streams_.size() - 1);
}

int Mp4Writer::AddPacketStream(AVCodecContext* encoder, const char* what) {
  const int index = AddStream(encoder, what);
  streams_.back().packets = true;
  return index;
}

void Mp4Writer::SetLanguage(int stream, const char* language) {
  if (stream < 0 || failed_) return;
  AVStream* added = streams_[static_cast<std::size_t>(stream)].stream;
  Check(av_dict_set(&added->metadata, "language", language, 0), "starting ",
        streams_[static_cast<std::size_t>(stream)].what);
}

bool Mp4Writer::Start(AVDictionary** options) {
  if (format_ == nullptr || failed_) return false;
  if (!Check(avformat_write_header(format_, options), "writing the MP4's header")) return false;
  // The thread blocks every signal, so that a signal sent to the program still reaches its
  // main thread, as it did before there was another.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  // A new thread inherits the mask of the one that creates it. The old mask is put back below even
  // if the creation throws, since the exception is caught before that.
  pthread_sigmask(SIG_BLOCK, &all, &before);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& error) {
    Check(AVERROR(error.code().value()), "starting the video's encoder");
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread_.joinable();
}

void Mp4Writer::Send(int stream, AVFrame* frame) { Queue({stream, frame, nullptr}); }

void Mp4Writer::SendPacket(int stream, AVPacket* packet) { Queue({stream, nullptr, packet}); }

void Mp4Writer::Queue(Job job) {
  std::unique_lock lock(mutex_);
  // Without a thread nothing is ever appended here, so this cannot wait for room that nobody would
  // make.
  changed_.wait(lock, [this] { return jobs_.size() < kMostQueued || failed_; });
  if (failed_ || !thread_.joinable()) {
    // The job belongs to the writer already, so it is freed here. Both calls accept a null
    // pointer, which one of the two always is.
    lock.unlock();
    av_frame_free(&job.frame);
    av_packet_free(&job.packet);
    return;
  }
  jobs_.push_back(job);
  // One condition serves both directions, room for Queue and work for Run, so each side wakes all
  // waiters.
  changed_.notify_all();
}

bool Mp4Writer::Encode(Stream& stream, const AVFrame* frame) {
  if (!Check(avcodec_send_frame(stream.encoder, frame), "encoding ", stream.what)) return false;
  for (;;) {
    const int got = avcodec_receive_packet(stream.encoder, packet_);
    // One frame may yield no packet or several. EAGAIN means the encoder wants more input; a null
    // frame drains it, and then the end is EOF.
    if (got == AVERROR(EAGAIN) || (frame == nullptr && got == AVERROR_EOF)) return true;
    if (!Check(got, "encoding ", stream.what)) return false;
    if (!Write(stream, packet_)) return false;
  }
}

bool Mp4Writer::Write(Stream& stream, AVPacket* packet) {
  // The muxer may choose another time base when it writes the header. From 1/70 to 1/17920, a
  // timestamp of 7 becomes 1792.
  av_packet_rescale_ts(packet, stream.encoder->time_base, stream.stream->time_base);
  packet->stream_index = stream.stream->index;
  // This takes over the packet's data and leaves the packet blank, so packet_ can be used again
  // for the next one.
  return Check(av_interleaved_write_frame(format_, packet), "writing ", stream.what);
}

void Mp4Writer::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !jobs_.empty(); });
      job = jobs_.front();
      jobs_.pop_front();
      changed_.notify_all();
    }
    if (job.stream < 0) break;
    Stream& stream = streams_[static_cast<std::size_t>(job.stream)];
    // After a failure jobs are still taken and freed, which wakes a caller waiting in Queue.
    if (!failed_) {
      if (job.packet != nullptr)
        Write(stream, job.packet);
      else
        Encode(stream, job.frame);
    }
    av_frame_free(&job.frame);
    av_packet_free(&job.packet);
  }
  bool finish = false;
  {
    std::lock_guard lock(mutex_);
    finish = finish_;
  }
  if (!finish || failed_) return;
  // Encoders hold frames back, so they are drained before the trailer; packet streams have nothing
  // to drain.
  for (Stream& stream : streams_)
    if (!stream.packets && !Encode(stream, nullptr)) return;
  Check(av_write_trailer(format_), "finishing the MP4");
}

void Mp4Writer::Stop(bool finish) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    finish_ = finish;
    // The end mark skips Queue's wait for room and goes behind the jobs already there, which are
    // therefore handled first.
    jobs_.push_back({});
    changed_.notify_all();
  }
  thread_.join();
}

bool Mp4Writer::Finish() {
  if (finished_) return !failed_;
  finished_ = true;
  if (!failed_) Stop(true);
  // Joins the thread after a failure; after Stop(true) it does nothing.
  Stop(false);
  if (format_ != nullptr && format_->pb != nullptr) {
    // Closing writes out buffered bytes, so its result counts as well.
    const int closed = avio_closep(&format_->pb);
    if (!failed_) Check(closed, "finishing the MP4");
  }
  Release();
  return !failed_;
}

// Pointers are reset and lists emptied, so the destructor may run this again after Finish.
void Mp4Writer::Release() {
  {
    std::lock_guard lock(mutex_);
    for (Job& job : jobs_) {
      av_frame_free(&job.frame);
      av_packet_free(&job.packet);
    }
    jobs_.clear();
  }
  for (Stream& stream : streams_) avcodec_free_context(&stream.encoder);
  streams_.clear();
  av_packet_free(&packet_);
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
  }
}

}  // namespace ansicomic
