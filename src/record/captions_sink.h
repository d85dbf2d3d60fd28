// The story's captions as a WebVTT file (record/webvtt.h), one of the files of a run: written
// whole at the end of the show.
#pragma once

#include <vector>

#include "record/recorder.h"

namespace ansicomic {

class OutputFile;

class CaptionsSink final : public RecordingSink {
 public:
  // Into `file`, which keeps any failure.
  explicit CaptionsSink(OutputFile& file) : file_(file) {}

  void Captions(std::span<const StoryCue> cues) override { cues_.assign(cues.begin(), cues.end()); }
  void End(PlatformTime at) override;

 private:
  OutputFile& file_;
  std::vector<StoryCue> cues_;
};

}  // namespace ansicomic
