/*
 * Plays a show on the memory platform and turns its calls into events for the sinks. Frames and
 * key waits arrive through the autopilot's callbacks, tones and bells through SpeakerTap, which is
 * the platform the show is given. Key presses and the ends of bells are worked out ahead: they are
 * kept as pending times and reported once a later callback finds them due. Run therefore settles
 * both before it sends the captions and the end.
 */
#include "record/recorder.h"

#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "harness/autopilot.h"
#include "platform/memory/memory_platform.h"
#include "platform/shared/forwarding_platform.h"
#include "record/cast_sink.h"
#include "record/landmarks.h"
#include "show/content/content.h"
#include "show/script.h"
#include "vga/palette.h"

namespace ansicomic {

namespace {

// The platform the show plays on: the memory back end, with the speaker's changes passed on.
class SpeakerTap final : public ForwardingPlatform {
 public:
  using SpeakerHook = std::function<void(bool beep, std::uint16_t freq_hz)>;
  SpeakerTap(MemoryPlatform& memory, SpeakerHook on_speaker)
      : ForwardingPlatform(memory), on_speaker_(std::move(on_speaker)) {}

  void Tone(std::uint16_t freq_hz) override {
    ForwardingPlatform::Tone(freq_hz);
    on_speaker_(false, freq_hz);
  }
  void Silence() override {
    ForwardingPlatform::Silence();
    on_speaker_(false, 0);
  }
  void Beep() override {
    ForwardingPlatform::Beep();
    on_speaker_(true, kBeepHz);
  }

 private:
  SpeakerHook on_speaker_;
};

// The callbacks given to the autopilot and the speaker capture `this`, and the options and sinks
// are not owned, so the recorder must stay in place and those must outlive it.
class ShowRecorder {
 public:
  ShowRecorder(const RecordOptions& options, const Frame& display,
               std::span<RecordingSink* const> sinks)
      : options_(options),
        sinks_(sinks),
        watcher_(display.dac),
        autopilot_({options.key_delay, static_cast<std::uint8_t>(kRecordedKey)},
                   [this](KeyWait wait, MemoryPlatform& platform) { OnKeyWait(wait, platform); }) {}

  ShowRun Run(const Frame& display) {
    autopilot_.Attach(platform_, [this](const Frame& frame, MemoryPlatform& platform) {
      OnPresent(frame, platform);
    });
    SpeakerTap speaker(platform_,
                       [this](bool beep, std::uint16_t freq_hz) { OnSpeaker(beep, freq_hz); });
    ShowRun run;
    run.exit_code = options_.show ? options_.show(speaker, display)
                                  : PlayShowWithStory(speaker, display, story_);
    run.end = platform_.Now();
    run.tones = platform_.ToneCount() + platform_.BeepCount();
    run.cues = story_.Cues();
    // A bell that would ring past the end gets no closing Sound, while the keys still queued are
    // all reported, each at its own due time.
    EndBeepBy(run.end);
    PressKeysDueBy(PlatformTime::max());
    for (RecordingSink* sink : sinks_) sink->Captions(run.cues);
    for (RecordingSink* sink : sinks_) sink->End(run.end);
    return run;
  }

 private:
  void OnPresent(const Frame& frame, MemoryPlatform& platform) {
    const PlatformTime now = platform.Now();
    // What fell due since the last frame goes out before this one. SceneStarted likewise precedes
    // the scene's first frame, which a SceneWindow would otherwise drop.
    EndBeepBy(now);
    PressKeysDueBy(now);
    switch (watcher_.See(frame)) {
      case Landmark::kSceneStart:
        for (RecordingSink* sink : sinks_) sink->SceneStarted(now, watcher_.ScenesStarted());
        pauses_in_scene_ = 0;
        break;
      case Landmark::kScreenShown:
        // The title pages come before the first scene; the start-up's blank screen is no page.
        if (watcher_.ScenesStarted() == 0 && !ScreenBlank(frame)) {
          // Presented before its snapshot, which stands for the frame shown last; the return keeps
          // it from being presented twice.
          for (RecordingSink* sink : sinks_) sink->Present(frame, now);
          Snap(TitlePageName(), frame, now);
          return;
        }
        break;
      case Landmark::kNone: break;
    }
    for (RecordingSink* sink : sinks_) sink->Present(frame, now);
  }

  // A kReadKey wait marks the final page, so a wait of another kind after it is the tally. Before
  // that, the second wait in scene 3 is named "scene-3-pause-2".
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
    // Only queued here, so that frames presented before the key is due reach the sinks first. One
    // delay serves every wait, which keeps the queue in time order with the earliest key in front.
    keys_due_.push_back(now + options_.key_delay);
  }

  // A bell sounds for kBeepDuration over any steady tone, which then goes on.
  void OnSpeaker(bool beep, std::uint16_t freq_hz) {
    const PlatformTime now = platform_.Now();
    // A bell that has already run out is closed first, at its own time. A tone or silence that
    // comes during a bell cuts it short, and a second bell moves the end on.
    EndBeepBy(now);
    if (beep) {
      beep_end_ = now + kBeepDuration;
    } else {
      tone_hz_ = freq_hz;
      beep_end_.reset();
    }
    for (RecordingSink* sink : sinks_) sink->Sound(now, freq_hz);
  }

  // Sounds the steady tone again from the moment the bell ended, even if that is noticed later:
  // 440 if a 440 Hz tone lay under it, 0 if there was silence.
  void EndBeepBy(PlatformTime time) {
    if (!beep_end_ || *beep_end_ > time) return;
    const PlatformTime end = *beep_end_;
    beep_end_.reset();
    for (RecordingSink* sink : sinks_) sink->Sound(end, tone_hz_);
  }

  std::string TitlePageName() {
    const std::size_t n = title_pages_++;
    std::size_t seen = 0;
    // `seen` advances on title files only, as the kind is tested first, so the nth page takes the
    // nth title file's name. With two such files, a third page becomes "title-page-3".
    for (const ContentFile& file : ContentFiles())
      if (file.kind == ContentKind::kTitlePage && seen++ == n) return std::string(file.name);
    return "title-page-" + std::to_string(n + 1);
  }

  void Snap(std::string name, const Frame& frame, PlatformTime at) {
    const Snapshot snapshot{std::move(name), at, frame};
    for (RecordingSink* sink : sinks_) sink->Snap(snapshot);
  }

  // The keys reach the show when their time comes, among the frames.
  void PressKeysDueBy(PlatformTime time) {
    while (!keys_due_.empty() && keys_due_.front() <= time) {
      for (RecordingSink* sink : sinks_) sink->KeyPressed(keys_due_.front());
      keys_due_.pop_front();
    }
  }

  const RecordOptions& options_;
  std::span<RecordingSink* const> sinks_;
  MemoryPlatform platform_;
  StoryCueList story_;
  LandmarkWatcher watcher_;
  Autopilot autopilot_;
  std::deque<PlatformTime> keys_due_;
  std::optional<PlatformTime> beep_end_;
  std::uint16_t tone_hz_ = 0;
  std::size_t title_pages_ = 0;
  int pauses_in_scene_ = 0;
  bool final_page_shown_ = false;
};

// Keeps the snapshots for Recording.
class SnapshotList final : public RecordingSink {
 public:
  explicit SnapshotList(std::vector<Snapshot>& snapshots) : snapshots_(snapshots) {}
  void Snap(const Snapshot& snapshot) override { snapshots_.push_back(snapshot); }

 private:
  std::vector<Snapshot>& snapshots_;
};

}  // namespace

ShowRun RecordShow(const RecordOptions& options, std::span<RecordingSink* const> sinks) {
  const Frame display = BlankDisplay();
  ShowRecorder recorder(options, display, sinks);
  return recorder.Run(display);
}

Recording RecordShow(const RecordOptions& options) {
  Recording recording;
  CastSink cast(options, recording.cast);
  SnapshotList snapshots(recording.snapshots);
  RecordingSink* const sinks[] = {&cast, &snapshots};
  const ShowRun run = RecordShow(options, sinks);
  recording.exit_code = run.exit_code;
  recording.end = run.end;
  return recording;
}

}  // namespace ansicomic
