// ansicomic-record's options, read as the recorder always has: each option once, its value after
// it or after '='.
#include "apps/record_arguments.h"

#include <string_view>

namespace ansicomic {

namespace {

constexpr const char* kUsage =
    "usage: ansicomic-record [--out FILE] [--png DIR] [--gif FILE] [--video FILE] "
    "[--captions FILE] [--key-delay MS] [--scene N]";
constexpr long long kLongestKeyDelayMs = 60 * 1000;
constexpr long long kMostScenes = 99;

// Takes "--name VALUE" or "--name=VALUE" at argv[i]; false if argv[i] is not that option.
bool TakeValue(std::string_view name, int argc, const char* const* argv, int& i,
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
std::string ParseArguments(int argc, const char* const* argv, RecordArguments& arguments) {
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
      {"--captions", "a file name", &arguments.captions},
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
    } else {
      wrong = NotAnOption(argv[i]);
    }
    if (!wrong.empty()) return wrong;
  }
  const bool any_file = arguments.out || arguments.png_folder || arguments.gif || arguments.video ||
                        arguments.captions;
  if (!any_file) arguments.out = "-";
  return "";
}

}  // namespace

CommandLineVerdict ReadRecordCommandLine(int argc, const char* const* argv,
                                         RecordArguments& arguments) {
  const ProgramInfo program{"ansicomic-record", ""};
  if (auto verdict = ReadHelpOrVersion(program, kUsage, argc, argv)) return *verdict;
  const std::string wrong = ParseArguments(argc, argv, arguments);
  if (!wrong.empty()) return UsageMistake(program, wrong, kUsage);
  return CommandLineVerdict{};
}

}  // namespace ansicomic
