// Every frame the memory back end was shown, with the virtual time of each present. The console
// presents before every wait, so a fade step or a typed character is one entry here: tests read
// what the display showed, not what the code under test believes it wrote.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "platform/memory/memory_platform.h"
#include "show/pages.h"

namespace ansicomic::testing {

struct PresentedFrame {
  long long at_ms = 0;
  Frame frame;
};

class FrameLog {
 public:
  // Replaces any present hook of `platform`; `also` sees each frame after it is logged.
  void Attach(MemoryPlatform& platform, MemoryPlatform::PresentHook also = {}) {
    platform.OnPresent([this, also = std::move(also)](const Frame& frame, MemoryPlatform& p) {
      entries_.push_back(
          {std::chrono::duration_cast<std::chrono::milliseconds>(p.Now()).count(), frame});
      if (also) also(frame, p);
    });
  }

  void Clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  const PresentedFrame& operator[](std::size_t i) const { return entries_[i]; }
  const std::vector<PresentedFrame>& entries() const { return entries_; }

 private:
  std::vector<PresentedFrame> entries_;
};

// The characters of columns `from` to `to` of `row` in `frame`.
inline std::string FrameRowText(const Frame& frame, int row, int from = 1,
                                int to = kScreenColumns) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text += static_cast<char>(frame.At(column, row).ch);
  return text;
}

inline bool DacAllBlack(const DacPalette& dac) {
  return std::all_of(dac.begin(), dac.end(), [](DacEntry entry) { return entry == DacEntry{}; });
}

// A memory console whose every present is logged, with SavedPalette the standard palette.
class LoggedConsoleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SavedPalette = VgaTextPalette();
    log_.Attach(platform());
  }

  static void FillScreen(Cell cell) { ConsoleDisplay().cells.fill(cell); }

  FrameLog log_;
};

}  // namespace ansicomic::testing
