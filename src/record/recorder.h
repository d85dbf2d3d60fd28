// The whole show recorded on the memory back end under its virtual clock, so it takes a fraction
// of a second: an asciicast of exactly the bytes the terminal display would write, frame by
// frame, with the keys the autopilot presses and a marker at the start of each scene; and the
// screens worth a picture (the title pages and every key wait), for drawing later.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/platform.h"

namespace ansicomic {

struct RecordOptions {
  PlatformTime key_delay = std::chrono::milliseconds(1500);  // from a key wait to its key
  std::string title = "ansicomic";
  std::string term = "xterm-256color";
};

// A screen of the show at a moment worth a picture.
struct Snapshot {
  // "logo-page", "title-card-1" ..., "scene-1-pause-1" ..., "final-page", "tally"
  std::string name;
  PlatformTime at{0};
  Frame frame;
};

struct Recording {
  std::string cast;                 // the asciicast file
  std::vector<Snapshot> snapshots;  // in the order of the show
  int exit_code = 0;
  PlatformTime end{0};  // the show's virtual length
};

// Plays the show from a blank display and records it.
Recording RecordShow(const RecordOptions& options);

}  // namespace ansicomic
