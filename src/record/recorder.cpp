#include "record/recorder.h"

#include <array>
#include <deque>
#include <string_view>

#include "platform/memory/memory_platform.h"
#include "platform/terminal/renderer.h"
#include "record/asciicast.h"
#include "record/landmarks.h"
#include "show/autopilot.h"
#include "show/content/content.h"
#include "show/script.h"
#include "video/colour.h"
#include "video/dac.h"

namespace ansicomic {

namespace {

constexpr char kKeyPressed[] = " ";  // the autopilot's key, as the terminal would send it

class ShowRecorder {
 public:
  explicit ShowRecorder(const RecordOptions& options, const Frame& display)
      : options_(options),
        watcher_(display.dac),
        autopilot_({options.key_delay, static_cast<std::uint8_t>(kKeyPressed[0])},
                   [this](KeyWait wait, MemoryPlatform& platform) { OnKeyWait(wait, platform); }) {
    renderer_.Invalidate();
  }

  Recording Run(const Frame& display) {
    autopilot_.Attach(platform_, [this](const Frame& frame, MemoryPlatform& platform) {
      OnPresent(frame, platform);
    });
    recording_.exit_code = PlayShow(platform_, display);
    recording_.end = platform_.Now();
    TypeKeysDueBy(PlatformTime::max());
    recording_.cast = cast_.Finish({kScreenColumns, kScreenRows, options_.title, options_.term});
    return std::move(recording_);
  }

 private:
  void OnPresent(const Frame& frame, MemoryPlatform& platform) {
    const PlatformTime now = platform.Now();
    TypeKeysDueBy(now);
    switch (watcher_.See(frame)) {
      case Landmark::kSceneStart:
        cast_.Marker(now, "scene " + std::to_string(watcher_.ScenesStarted()));
        pauses_in_scene_ = 0;
        break;
      case Landmark::kScreenShown:
        // The title pages come before the first scene; the start-up's blank screen is no page.
        if (watcher_.ScenesStarted() == 0 && !ScreenBlank(frame)) Snap(TitlePageName(), frame, now);
        break;
      case Landmark::kNone: break;
    }
    output_.Clear();
    const RenderOptions render{.colour_mode = ColourMode::kTrueColour,
                               .terminal_columns = kScreenColumns,
                               .terminal_rows = kScreenRows,
                               .blink_phase_on = BlinkPhaseOn(now.count()),
                               .back_colour_erase = true};  // as xterm, the TERM recorded
    renderer_.Render(frame, render, output_);
    if (output_.Size() > 0) cast_.Output(now, output_.View());
  }

  void OnKeyWait(KeyWait wait, MemoryPlatform& platform) {
    const PlatformTime now = platform.Now();
    std::string name;
    if (wait == KeyWait::kReadKey) {
      name = "final-page";
      final_page_shown_ = true;
    } else if (final_page_shown_) {
      name = "tally";
    } else {
      name = "scene-" + std::to_string(watcher_.ScenesStarted()) + "-pause-" +
             std::to_string(++pauses_in_scene_);
    }
    Snap(std::move(name), platform.LastFrame(), now);
    keys_due_.push_back(now + options_.key_delay);
  }

  std::string TitlePageName() {
    const std::size_t n = title_pages_++;
    std::size_t seen = 0;
    for (const ContentFile& file : ContentFiles())
      if (file.kind == ContentKind::kTitlePage && seen++ == n) return std::string(file.name);
    return "title-page-" + std::to_string(n + 1);
  }

  void Snap(std::string name, const Frame& frame, PlatformTime at) {
    recording_.snapshots.push_back({std::move(name), at, frame});
  }

  // The key events go in when their time comes, among the frames.
  void TypeKeysDueBy(PlatformTime time) {
    while (!keys_due_.empty() && keys_due_.front() <= time) {
      cast_.Input(keys_due_.front(), kKeyPressed);
      keys_due_.pop_front();
    }
  }

  const RecordOptions& options_;
  MemoryPlatform platform_;
  LandmarkWatcher watcher_;
  Autopilot autopilot_;
  TerminalRenderer renderer_;
  OutputBuffer output_;
  AsciicastWriter cast_;
  std::deque<PlatformTime> keys_due_;
  Recording recording_;
  std::size_t title_pages_ = 0;
  int pauses_in_scene_ = 0;
  bool final_page_shown_ = false;
};

}  // namespace

Recording RecordShow(const RecordOptions& options) {
  const Frame display = BlankDisplay();
  ShowRecorder recorder(options, display);
  return recorder.Run(display);
}

}  // namespace ansicomic
