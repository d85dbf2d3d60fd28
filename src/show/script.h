// The whole show, from start-up to exit.
#pragma once

#include "platform/frame.h"
#include "platform/platform.h"
#include "platform/story.h"

namespace ansicomic {

// The show's main sequence on the console already initialised: title pages, four scenes, the
// final picture, the tally and the restored screen.
void RunShow();

// Starts the console on `platform` with `display` as the screen found at start, runs the show and
// returns the program's exit code: 0 after the show, 255 when a break request ended it.
int PlayShow(Platform& platform, const Frame& display);

// PlayShow, telling `story` what the show puts on the screen and when it leaves (platform/story.h),
// up to the end.
int PlayShowWithStory(Platform& platform, const Frame& display, StoryListener& story);

}  // namespace ansicomic
