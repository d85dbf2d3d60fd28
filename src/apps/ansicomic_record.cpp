// ansicomic-record: plays the whole show under a virtual clock, in well under a second, and
// writes it as an asciicast (version 2) for `asciinema play`, with exactly the bytes that the
// terminal display would write. A space is pressed at every key wait after the key delay.
//
//   ansicomic-record [--out FILE] [--png DIR] [--key-delay MS]
//
// Without --out, or with --out -, the recording goes to standard output. --png also writes a PNG of
// the title pages and of every key wait into DIR, drawn as the window display draws them.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "apps/command_line.h"
#include "record/output_file.h"
#include "record/pictures.h"
#include "record/recorder.h"

namespace {

using namespace ansicomic;

constexpr const char* kUsage = "usage: ansicomic-record [--out FILE] [--png DIR] [--key-delay MS]";
constexpr long long kLongestKeyDelayMs = 3600 * 1000;

struct Arguments {
  std::optional<std::string> out;
  std::optional<std::string> png_folder;
  long long key_delay_ms = 1500;
};

int Usage() {
  std::fprintf(stderr, "%s\n", kUsage);
  return 2;
}

// One line on standard error, exit code 1.
int Fail(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "ansicomic-record: cannot write %s%s%s\n", what.c_str(),
               why.empty() ? "" : ": ", why.c_str());
  return 1;
}

bool ParseMilliseconds(std::string_view text, long long& ms) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  return error == std::errc() && end == text.data() + text.size() && ms >= 0 &&
         ms <= kLongestKeyDelayMs;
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

std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments arguments;
  bool out_given = false;
  for (int i = 1; i < argc; ++i) {
    std::optional<std::string_view> value;
    if (TakeValue("--out", argc, argv, i, value)) {
      if (!value || value->empty() || out_given) return std::nullopt;
      out_given = true;
      if (*value != "-") arguments.out = std::string(*value);
    } else if (TakeValue("--png", argc, argv, i, value)) {
      if (!value || value->empty() || arguments.png_folder) return std::nullopt;
      arguments.png_folder = std::string(*value);
    } else if (TakeValue("--key-delay", argc, argv, i, value)) {
      if (!value || !ParseMilliseconds(*value, arguments.key_delay_ms)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return arguments;
}

bool WriteStandardOutput(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
         std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto verdict = ReadHelpOrVersion({"ansicomic-record", ""}, kUsage, argc, argv))
    return *Answer(*verdict);
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) return Usage();

  RecordOptions options;
  options.key_delay = std::chrono::milliseconds(arguments->key_delay_ms);
  const Recording recording = RecordShow(options);
  if (recording.exit_code != 0) {
    std::fprintf(stderr, "ansicomic-record: the show ended with exit code %d\n",
                 recording.exit_code);
    return 1;
  }

  if (arguments->out) {
    const std::string why = WriteFileWhole(*arguments->out, recording.cast);
    if (!why.empty()) return Fail(*arguments->out, why);
  } else if (!WriteStandardOutput(recording.cast)) {
    return Fail("standard output", std::strerror(errno));
  }
  if (arguments->png_folder) {
    const std::string& folder = *arguments->png_folder;
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
      return Fail(folder, std::strerror(errno));
    const std::string failed = WritePictures(recording.snapshots, folder);
    if (!failed.empty()) return Fail(failed, "");
  }
  return 0;
}
