// ansicomic-record: plays the whole show under a virtual clock and writes it, in one run, as an
// asciicast (version 2) for `asciinema play`, with exactly the bytes that the terminal display
// would write; as PNG pictures of the title pages and of every key wait; as an animated GIF; and
// as an MP4 video; the pictures drawn as the window display draws them; and its story's captions
// as WebVTT. A space is pressed at every key wait after the key delay.
//
//   ansicomic-record [--out FILE] [--png DIR] [--gif FILE] [--video FILE] [--captions FILE]
//                    [--key-delay MS] [--scene N] [--aspect 4:3|raw] [--gif-once]
//
// With no option but --key-delay and --scene, or with --out -, the asciicast goes to standard
// output. --png makes DIR (and the folders above it) if missing. --scene N keeps only scene N
// (from 1), timed from its start, in every output. The PNGs and the GIF are 4:3 (800x600)
// unless --aspect raw asks for the rasteriser's 720x400; the GIF loops unless --gif-once. All
// the files of a run appear whole or not at all; a failure gives one line on standard error and
// exit code 1, and SIGINT, SIGTERM or SIGHUP remove what the run made before they end it.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/record_arguments.h"
#include "files/output_files.h"
#include "files/safe_text.h"
#include "files/unfinished_outputs.h"
#include "record/captions_sink.h"
#include "record/cast_sink.h"
#include "record/gif_sink.h"
#include "record/picture_aspect.h"
#include "record/pictures.h"
#include "record/progress_bar.h"
#include "record/recorder.h"
#include "record/scene_window.h"
#include "record/video_sink.h"

namespace {

using namespace ansicomic;

int Fail(const std::string& message) {
  std::fprintf(stderr, "ansicomic-record: %s\n", SafeToShow(message).c_str());
  return 1;
}

// The show played once with no output, in a few milliseconds: its length, for the progress bar,
// and whether it sounds the speaker and tells a story, which a video must know before it
// starts.
ShowRun DryRun(const RecordOptions& options) { return RecordShow(options, {}); }

}  // namespace

int main(int argc, char** argv) {
  RecordArguments arguments;
  if (const auto exit_code = Answer(ReadRecordCommandLine(argc, argv, arguments)))
    return *exit_code;

  RecordOptions options;
  options.key_delay = std::chrono::milliseconds(arguments.key_delay_ms.value_or(1500));

  const bool progress_shown = ::isatty(STDERR_FILENO) == 1;
  // Before the video's encoder starts threads, which must leave the signals to this.
  RemoveUnfinishedOutputsOnSignals(progress_shown ? "\r\x1b[K" : "");
  // A reader of standard output that goes away is a failed output like any other, which takes
  // the run's other files back, not a signal that ends the program with them left behind.
  std::signal(SIGPIPE, SIG_IGN);
  const ShowRun dry = progress_shown || arguments.video ? DryRun(options) : ShowRun{};

  OutputSet outputs;
  std::vector<std::unique_ptr<RecordingSink>> sinks;
  const PictureAspect aspect = arguments.aspect.value_or(PictureAspect::k4By3);
  if (arguments.png_folder && outputs.MakeFolders(*arguments.png_folder))
    sinks.push_back(std::make_unique<PictureSink>(outputs, *arguments.png_folder, aspect));
  if (arguments.gif) {
    if (OutputFile* file = outputs.Open(*arguments.gif))
      sinks.push_back(std::make_unique<GifSink>(
          *file, aspect,
          arguments.gif_once ? GifSink::Looping::kOnce : GifSink::Looping::kForEver));
  }
  if (arguments.video) {
    if (OutputFile* file = outputs.OpenSeekable(*arguments.video))
      sinks.push_back(std::make_unique<VideoSink>(
          *file, VideoTracks{.sound = dry.tones > 0, .captions = !dry.cues.empty()}));
  }
  if (arguments.captions) {
    if (OutputFile* file = outputs.Open(*arguments.captions))
      sinks.push_back(std::make_unique<CaptionsSink>(*file));
  }
  // The asciicast comes last: it is written out at the end, so that standard output, which no
  // failure can take back, gets nothing once another output has failed.
  if (arguments.out) {
    OutputFile* file = *arguments.out == "-" ? outputs.Adopt(STDOUT_FILENO, "standard output")
                                             : outputs.Open(*arguments.out);
    if (file != nullptr) sinks.push_back(std::make_unique<CastSink>(options, *file));
  }
  if (outputs.Failed()) return Fail(outputs.Error());

  // Each output sees the whole show, or only the scene asked for; the progress bar the whole.
  std::vector<RecordingSink*> all;
  std::vector<std::unique_ptr<SceneWindow>> windows;
  for (const auto& sink : sinks) {
    if (arguments.scene) {
      windows.push_back(std::make_unique<SceneWindow>(*arguments.scene, *sink));
      all.push_back(windows.back().get());
    } else {
      all.push_back(sink.get());
    }
  }
  std::unique_ptr<ProgressBar> progress;
  if (progress_shown) {
    progress = std::make_unique<ProgressBar>(stderr, dry.end);
    all.push_back(progress.get());
  }
  const ShowRun run = RecordShow(options, all);
  if (!windows.empty() && !windows.front()->Seen())
    return Fail("the show has no scene " + std::to_string(*arguments.scene));
  if (run.exit_code != 0)
    return Fail("the show ended with exit code " + std::to_string(run.exit_code));
  if (!outputs.Commit()) return Fail(outputs.Error());
  return 0;
}
