// The story told to the page: each line the show has typed, each title page's caption, the pause
// prompts, the booms, the final picture, the tally rows and the end, as the show tells them
// (platform/story.h). page.js puts them into the page's live region, which screen readers read
// out and which the page's CC button shows as captions under the picture; when a line leaves the
// screen, it leaves the page's text too.
#pragma once

#include "platform/story.h"

namespace ansicomic {

class WebStory final : public StoryListener {
 public:
  void Shown(const StoryEvent& event) override;
  void Left(const StoryEvent& event) override;
};

}  // namespace ansicomic
