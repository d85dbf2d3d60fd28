// ansicomic-record: plays the whole show under a virtual clock and writes it, in one run, as an
// asciicast (version 2) for `asciinema play`, with exactly the bytes that the terminal display
// would write; as PNG pictures of the title pages and of every key wait; as an animated GIF; and
// as an MP4 video; the pictures drawn as the window display draws them. A space is pressed at
// every key wait after the key delay.
//
//   ansicomic-record [--out FILE] [--png DIR] [--gif FILE] [--video FILE] [--key-delay MS]
//                    [--scene N] [--aspect 4:3|raw] [--gif-once]
//
// With no option but --key-delay and --scene, or with --out -, the asciicast goes to standard
// output. --png makes DIR (and the folders above it) if missing. --scene N keeps only scene N
// (from 1), timed from its start, in every output. The PNGs and the GIF are 4:3 (800x600)
// unless --aspect raw asks for the rasteriser's 720x400; the GIF loops unless --gif-once. All
// the files of a run appear whole or not at all; a failure gives one line on standard error and
// exit code 1.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/command_line.h"
#include "files/output_files.h"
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

constexpr const char* kUsage =
    "usage: ansicomic-record [--out FILE] [--png DIR] [--gif FILE] [--video FILE] "
    "[--key-delay MS] [--scene N] [--aspect 4:3|raw] [--gif-once]";
constexpr long long kLongestKeyDelayMs = 60 * 1000;
constexpr long long kMostScenes = 99;

struct Arguments {
  std::optional<std::string> out;  // "-" for standard output
  std::optional<std::string> png_folder;
  std::optional<std::string> gif;
  std::optional<std::string> video;
  std::optional<long long> key_delay_ms;
  std::optional<int> scene;
  std::optional<PictureAspect> aspect;
  bool gif_once = false;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "ansicomic-record: %s\n", message.c_str());
  return 1;
}

// Takes "--name VALUE" or "--name=VALUE" at argv[i]; false if argv[i] is not that option.
bool TakeValue(std::string_view name, int argc, char** argv, int& i,
               std::optional<std::string_view>& value) {
  const std::string_view arg = argv[i];
  if (arg == name) {
    value = i + 1 < argc ? std::optional<std::string_view>(argv[++i]) : std::nullopt;
    return true;
  }
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

// Reads the options into `arguments`; returns "", or what was wrong with them.
std::string ParseArguments(int argc, char** argv, Arguments& arguments) {
  struct Path {
    std::string_view name;
    std::string_view what;  // what the option takes
    std::optional<std::string>* given;
  };
  const Path paths[] = {
      {"--out", "a file name or -", &arguments.out},
      {"--png", "a folder name", &arguments.png_folder},
      {"--gif", "a file name", &arguments.gif},
      {"--video", "a file name", &arguments.video},
  };
  // A number from `lowest` to `highest` (`what` says so), given once.
  const auto number = [](std::string_view name, std::optional<std::string_view> value, bool given,
                         long long lowest, long long highest, const std::string& what,
                         long long& parsed) -> std::string {
    const std::string option(name);
    if (!value) return option + " needs a value";
    if (given) return option + " is given twice";
    const std::optional<long long> read = ParseNumber(*value, lowest, highest);
    if (!read) return option + " " + TakesOnly(what, *value);
    parsed = *read;
    return "";
  };
  for (int i = 1; i < argc; ++i) {
    std::optional<std::string_view> value;
    const Path* path = nullptr;
    for (const Path& candidate : paths)
      if (path == nullptr && TakeValue(candidate.name, argc, argv, i, value)) path = &candidate;
    std::string wrong;
    if (path != nullptr) {
      const std::string option(path->name);
      if (!value) return option + " needs a value";
      if (*path->given) return option + " is given twice";
      if (value->empty()) return option + " " + TakesOnly(path->what, *value);
      *path->given = std::string(*value);
    } else if (TakeValue("--key-delay", argc, argv, i, value)) {
      long long ms = 0;
      wrong =
          number("--key-delay", value, arguments.key_delay_ms.has_value(), 0, kLongestKeyDelayMs,
                 "0 to " + std::to_string(kLongestKeyDelayMs) + " (milliseconds)", ms);
      arguments.key_delay_ms = ms;
    } else if (TakeValue("--scene", argc, argv, i, value)) {
      long long scene = 0;
      wrong = number("--scene", value, arguments.scene.has_value(), 1, kMostScenes,
                     "a scene number from 1 to " + std::to_string(kMostScenes), scene);
      arguments.scene = static_cast<int>(scene);
    } else if (TakeValue("--aspect", argc, argv, i, value)) {
      if (!value)
        wrong = "--aspect needs a value";
      else if (arguments.aspect)
        wrong = "--aspect is given twice";
      else if (!(arguments.aspect = ParsePictureAspect(*value)))
        wrong = "--aspect " + TakesOnly("4:3 or raw", *value);
    } else if (std::string_view(argv[i]) == "--gif-once") {
      if (arguments.gif_once) wrong = "--gif-once is given twice";
      arguments.gif_once = true;
    } else {
      wrong = NotAnOption(argv[i]);
    }
    if (!wrong.empty()) return wrong;
  }
  const bool any_file = arguments.out || arguments.png_folder || arguments.gif || arguments.video;
  if (!any_file) arguments.out = "-";
  return "";
}

// The show played once with no output, in a few milliseconds: its length, for the progress bar,
// and whether it sounds the speaker, which a video must know before it starts.
ShowRun DryRun(const RecordOptions& options) { return RecordShow(options, {}); }

}  // namespace

int main(int argc, char** argv) {
  const ProgramInfo program{"ansicomic-record", ""};
  if (const auto verdict = ReadHelpOrVersion(program, kUsage, argc, argv)) return *Answer(*verdict);
  Arguments arguments;
  const std::string wrong = ParseArguments(argc, argv, arguments);
  if (!wrong.empty()) return *Answer(UsageMistake(program, wrong, kUsage));

  RecordOptions options;
  options.key_delay = std::chrono::milliseconds(arguments.key_delay_ms.value_or(1500));

  const bool progress_shown = ::isatty(STDERR_FILENO) == 1;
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
      sinks.push_back(std::make_unique<VideoSink>(*file, dry.tones > 0));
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
