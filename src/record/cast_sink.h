// The asciicast of a recorded show: exactly the bytes the terminal display would write, frame by
// frame, with the autopilot's keys and a marker at the start of each scene.
//
// Written to a file, the events go to a scratch file beside it 64 KB at a time, so memory stays
// small however long the show waits; at the end the header, which carries the duration, is
// written, then the events are copied after it.
#pragma once

#include <string>

#include "platform/terminal/renderer.h"
#include "record/asciicast.h"
#include "record/recorder.h"

namespace ansicomic {

class OutputFile;

class CastSink final : public RecordingSink {
 public:
  // Into `file`, which keeps any failure.
  CastSink(const RecordOptions& options, OutputFile& file);
  // Into `text`, all in memory.
  CastSink(const RecordOptions& options, std::string& text);
  ~CastSink() override;
  CastSink(const CastSink&) = delete;
  CastSink& operator=(const CastSink&) = delete;

  void Present(const Frame& frame, PlatformTime at) override;
  void KeyPressed(PlatformTime at) override;
  void SceneStarted(PlatformTime at, int scene) override;
  void End(PlatformTime at) override;

 private:
  void Spill(bool always);

  AsciicastHeader header_;
  OutputFile* file_ = nullptr;
  std::string* text_ = nullptr;
  int scratch_fd_ = -1;
  long long scratch_bytes_ = 0;
  bool failed_ = false;
  TerminalRenderer renderer_;
  OutputBuffer output_;
  AsciicastWriter cast_;
};

}  // namespace ansicomic
