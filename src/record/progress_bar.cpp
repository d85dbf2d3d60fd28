/*
 * Redraws a one-line bar on the terminal as presented times advance, and clears it at the end.
 */
#include "record/progress_bar.h"

#include <algorithm>
#include <string>

namespace ansicomic {

namespace {

constexpr int kBarWidth = 40;

}  // namespace

void ProgressBar::Present(const Frame& /*frame*/, PlatformTime at) {
  // At least 1, so an empty show does not divide by zero.
  const long long length = std::max<long long>(length_.count(), 1);
  const int percent = static_cast<int>(std::min<long long>(at.count() * 100 / length, 100));
  // Many frames share a percentage; only a change writes to the terminal.
  if (percent == shown_percent_) return;
  shown_percent_ = percent;
  // Rounded down: 37% fills 14 of the 40 places.
  const int filled = percent * kBarWidth / 100;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(terminal_, "\rrecording [%s] %3d%%", bar.c_str(), percent);
  std::fflush(terminal_);
}

void ProgressBar::End(PlatformTime /*at*/) {
  if (shown_percent_ < 0) return;
  std::fputs("\r\x1b[K", terminal_);  // the line cleared, for the prompt or a message
  std::fflush(terminal_);
}

}  // namespace ansicomic
