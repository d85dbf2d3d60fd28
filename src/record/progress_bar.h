// How far the show has got, as a bar on one line of a terminal, redrawn in place and cleared
// at the end. The recorder shows it only while standard error is a terminal.
#pragma once

#include <cstdio>

#include "record/recorder.h"

namespace ansicomic {

class ProgressBar final : public RecordingSink {
 public:
  // `length`: the show's expected length, against which its time is measured.
  ProgressBar(std::FILE* terminal, PlatformTime length) : terminal_(terminal), length_(length) {}

  void Present(const Frame& frame, PlatformTime at) override;
  void End(PlatformTime at) override;

 private:
  std::FILE* terminal_;
  PlatformTime length_;
  int shown_percent_ = -1;
};

}  // namespace ansicomic
