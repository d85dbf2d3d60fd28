// The story as plain text, from the events the show tells as it plays: a line for each title
// page's caption, narration line and tally row, a line "Speaker: words" for each speech with its
// continuation lines joined on, and "[pause]", "[boom]", "[final picture]" and "[end]" where they
// happen. For reading, and for tests that follow the story without looking at the screen.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/story.h"

namespace ansicomic {

class Transcript final : public StoryListener {
 public:
  void Shown(const StoryEvent& event) override;
  void Left(const StoryEvent& /*event*/) override {}

  // Every line so far, each ended by a line feed.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
  std::size_t speech_ = 0;  // the index after the last speech's line, 0 before the first
};

struct TranscriptRun {
  int exit_code = 0;
  std::string text;
};

// The built-in show played under the memory back end's virtual clock, a key pressed at once at
// every key wait, and written down.
TranscriptRun TranscribeShow();

}  // namespace ansicomic
