/*
 * Turns each frame into terminal bytes and gathers them, with keys and scene markers, as timed
 * events. With a file, events spill to a scratch descriptor and End() copies them back behind the
 * header; with a string, they stay in memory until End() assigns the whole text. The first failure
 * sets failed_, after which nothing more is recorded or written.
 */
#include "record/cast_sink.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "files/output_files.h"
#include "files/write_all.h"
#include "vga/colour.h"

namespace ansicomic {

namespace {

constexpr std::size_t kSpillBytes = 64 * 1024;

}  // namespace

CastSink::CastSink(const RecordOptions& options, OutputFile& file)
    : header_{kScreenColumns, kScreenRows, options.title, options.term}, file_(&file) {
  renderer_.Invalidate();
  scratch_fd_ = file.OpenScratch();
  failed_ = scratch_fd_ < 0;
}

CastSink::CastSink(const RecordOptions& options, std::string& text)
    : header_{kScreenColumns, kScreenRows, options.title, options.term}, text_(&text) {
  renderer_.Invalidate();
}

CastSink::~CastSink() {
  if (scratch_fd_ >= 0) ::close(scratch_fd_);
}

void CastSink::Present(const Frame& frame, PlatformTime at) {
  if (file_ != nullptr && file_->SetFailed()) failed_ = true;  // nothing will be kept
  if (failed_) return;
  output_.Clear();
  const RenderOptions render{.colour_mode = ColourMode::kTrueColour,
                             .terminal_columns = kScreenColumns,
                             .terminal_rows = kScreenRows,
                             .blink_phase_on = BlinkPhaseOn(at.count()),
                             .back_colour_erase = true};  // as xterm, the TERM recorded
  renderer_.Render(frame, render, output_);
  // A frame that renders to no bytes adds no event.
  if (output_.Size() > 0) cast_.Output(at, output_.View());
  Spill(false);
}

void CastSink::KeyPressed(PlatformTime at) {
  if (failed_) return;
  cast_.Input(at, std::string_view(&kRecordedKey, 1));
  Spill(false);
}

void CastSink::SceneStarted(PlatformTime at, int scene) {
  if (failed_) return;
  // Does not spill: the marker waits in memory for a later frame, key or End().
  cast_.Marker(at, "scene " + std::to_string(scene));
}

void CastSink::Spill(bool always) {
  if (file_ == nullptr || failed_) return;
  // Below 64 KB the events stay in memory, unless End() forces out the remainder.
  if (!always && cast_.Events().size() < kSpillBytes) return;
  if (!cast_.Events().empty()) {
    const int error = WriteUntilDone(scratch_fd_, cast_.Events());
    if (error != 0) {
      file_->Fail("writing a scratch file", error);
      failed_ = true;
      return;
    }
    // Counted only after a complete write, since End() reads back exactly this many bytes.
    scratch_bytes_ += static_cast<long long>(cast_.Events().size());
    cast_.DropEvents();
  }
}

void CastSink::End(PlatformTime /*at*/) {
  if (text_ != nullptr) {
    *text_ = cast_.Finish(header_);
    return;
  }
  Spill(true);
  if (failed_ || !file_->Write(cast_.Header(header_))) return;
  // The events back from the scratch file, after the header.
  std::array<char, kSpillBytes> block{};
  // pread takes its own offset, so the descriptor, left at the end by the writes, needs no
  // rewinding. With full reads, 150000 bytes come back as 65536, 65536 and 18928.
  for (off_t offset = 0; offset < scratch_bytes_;) {
    const ssize_t got = ::pread(scratch_fd_, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the scratch file ended before scratch_bytes_; errno is not set then, so EIO
    // stands in.
    if (got <= 0) {
      file_->Fail("reading the scratch file back", got < 0 ? errno : EIO);
      return;
    }
    if (!file_->Write({block.data(), static_cast<std::size_t>(got)})) return;
    offset += got;
  }
}

}  // namespace ansicomic
