// The whole show recorded on the memory back end under its virtual clock, so it takes a fraction
// of a second. The autopilot presses a key at every key wait. What the show does goes, as it
// happens, to the sinks that turn it into files: every presented frame, the keys, the start of
// each scene, and the screens worth a picture (the title pages and every key wait); and at the
// end the captions of the story that the show told.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/platform.h"
#include "platform/story_cues.h"

namespace ansicomic {

// The key the autopilot presses at every key wait, as the terminal would send it.
inline constexpr char kRecordedKey = ' ';

struct RecordOptions {
  PlatformTime key_delay = std::chrono::milliseconds(1500);  // from a key wait to its key
  std::string title = "ansicomic";
  std::string term = "xterm-256color";
  // The program to record: the built-in show (PlayShow) unless given, as tests give small ones.
  std::function<int(Platform&, const Frame&)> show;
};

// A screen of the show at a moment worth a picture.
struct Snapshot {
  // "logo-page", "title-card-1" ..., "scene-1-pause-1" ..., "final-page", "tally"
  std::string name;
  PlatformTime at{0};
  Frame frame;
};

// Receives the show as it plays, in time order.
class RecordingSink {
 public:
  virtual ~RecordingSink() = default;
  // Every frame the show presents.
  virtual void Present(const Frame& /*frame*/, PlatformTime /*at*/) {}
  // The autopilot's key reaches the show.
  virtual void KeyPressed(PlatformTime /*at*/) {}
  // The speaker sounds `freq_hz` from `at` on; 0 is silence.
  virtual void Sound(PlatformTime /*at*/, std::uint16_t /*freq_hz*/) {}
  // Scene `scene` (from 1) starts.
  virtual void SceneStarted(PlatformTime /*at*/, int /*scene*/) {}
  // A screen worth a picture: the frame presented last, at `snapshot.at`.
  virtual void Snap(const Snapshot& /*snapshot*/) {}
  // The story's captions, whole, in the order they appear: once, after the last frame and before
  // End. A show given in RecordOptions::show tells no story, and has none.
  virtual void Captions(std::span<const StoryCue> /*cues*/) {}
  // The show has ended at `at`; nothing follows.
  virtual void End(PlatformTime /*at*/) {}
};

struct ShowRun {
  int exit_code = 0;
  PlatformTime end{0};         // the show's virtual length
  long long tones = 0;         // tones and bells the show sounded
  std::vector<StoryCue> cues;  // the story's captions, as the sinks got them
};

// Plays the show from a blank display; each sink sees it all.
ShowRun RecordShow(const RecordOptions& options, std::span<RecordingSink* const> sinks);

// The whole recording in memory, for tests and tools that want it at once.
struct Recording {
  std::string cast;                 // the asciicast file
  std::vector<Snapshot> snapshots;  // in the order of the show
  int exit_code = 0;
  PlatformTime end{0};  // the show's virtual length
};
Recording RecordShow(const RecordOptions& options);

}  // namespace ansicomic
