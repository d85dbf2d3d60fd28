// ansicomic-dump's options, as the dump tool has always read them.
#include "apps/dump_arguments.h"

#include <optional>
#include <string>

#include "platform/frame.h"

namespace ansicomic {

namespace {

constexpr const char* kUsage =
    "usage: ansicomic-dump [--at=X,Y] < bytes | --page NAME [--page NAME ...] | --show | "
    "--transcript | --check DIR";

// "X,Y": a screen position, column first.
bool ParsePosition(std::string_view text, int& x, int& y) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const std::optional<long long> column = ParseNumber(text.substr(0, comma), 1, kScreenColumns);
  const std::optional<long long> row = ParseNumber(text.substr(comma + 1), 1, kScreenRows);
  if (!column || !row) return false;
  x = static_cast<int>(*column);
  y = static_cast<int>(*row);
  return true;
}

// Reads the options into `arguments`; returns "", or what was wrong with them.
std::string ParseArguments(int argc, const char* const* argv, DumpArguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--at=")) {
      if (!ParsePosition(arg.substr(5), arguments.x, arguments.y))
        return "--at " +
               TakesOnly("a column from 1 to " + std::to_string(kScreenColumns) +
                             " and a row from 1 to " + std::to_string(kScreenRows) + " as X,Y",
                         arg.substr(5));
      arguments.at_given = true;
    } else if (arg == "--at") {
      return "--at takes its position after '=', as --at=X,Y";
    } else if (arg == "--page") {
      if (i + 1 == argc) return "--page needs a value";
      arguments.pages.emplace_back(argv[++i]);
    } else if (arg.starts_with("--page=")) {
      arguments.pages.push_back(arg.substr(7));
    } else if (arg == "--show") {
      arguments.show = true;
    } else if (arg.starts_with("--show=")) {
      return "--show takes no value";
    } else if (arg == "--transcript") {
      arguments.transcript = true;
    } else if (arg.starts_with("--transcript=")) {
      return "--transcript takes no value";
    } else if (arg == "--check") {
      if (i + 1 == argc) return "--check needs a value";
      arguments.check_folder = argv[++i];
    } else if (arg.starts_with("--check=")) {
      return "--check takes its folder as the next word, as --check DIR";
    } else {
      return NotAnOption(arg);
    }
  }
  const int modes = (arguments.show ? 1 : 0) + (arguments.transcript ? 1 : 0) +
                    (arguments.pages.empty() ? 0 : 1) + (arguments.at_given ? 1 : 0) +
                    (arguments.check_folder ? 1 : 0);
  if (modes > 1) return "only one of --at, --page, --show, --transcript and --check may be given";
  return "";
}

}  // namespace

CommandLineVerdict ReadDumpCommandLine(int argc, const char* const* argv,
                                       DumpArguments& arguments) {
  const ProgramInfo program{"ansicomic-dump", ""};
  if (auto verdict = ReadHelpOrVersion(program, kUsage, argc, argv)) return *verdict;
  const std::string wrong = ParseArguments(argc, argv, arguments);
  if (!wrong.empty()) return UsageMistake(program, wrong, kUsage);
  return CommandLineVerdict{};
}

}  // namespace ansicomic
