#include "apps/command_line.h"

#include <algorithm>
#include <cstdio>

namespace ansicomic {
namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

std::string Written(const CommandLineOption& option) {
  std::string text(option.name);
  if (!option.value_name.empty()) text += "=" + std::string(option.value_name);
  return text;
}

CommandLineVerdict Exit(int exit_code, std::string out, std::string err) {
  return CommandLineVerdict{false, exit_code, std::move(out), std::move(err)};
}

CommandLineVerdict UsageError(const ProgramInfo& program,
                              std::span<const CommandLineOption> options) {
  return Exit(2, "", UsageLine(program, options) + "\n");
}

const CommandLineOption* Find(std::span<const CommandLineOption> options, std::string_view name) {
  for (const CommandLineOption& option : options)
    if (option.name == name) return &option;
  return nullptr;
}

}  // namespace

std::string UsageLine(const ProgramInfo& program, std::span<const CommandLineOption> options) {
  std::string line = "usage: " + std::string(program.name);
  for (const CommandLineOption& option : options) line += " [" + Written(option) + "]";
  return line + " [--help] [--version]";
}

std::string HelpText(const ProgramInfo& program, std::span<const CommandLineOption> options) {
  std::string text = UsageLine(program, options) + "\n" + std::string(program.summary) + "\n\n";
  // The explanations start in one column, past the longest option.
  std::size_t column = 28;
  for (const CommandLineOption& option : options)
    column = std::max(column, Written(option).size() + 2);
  const auto add = [&](std::string written, std::string_view help) {
    written.resize(column, ' ');
    text += "  " + written + std::string(help) + "\n";
  };
  for (const CommandLineOption& option : options) add(Written(option), option.help);
  add(std::string(kHelp), "print this help and exit");
  add(std::string(kVersion), "print the version and exit");
  return text;
}

std::string VersionLine(const ProgramInfo& program) {
  return std::string(program.name) + " " + std::string(ProjectVersion());
}

CommandLineVerdict ReadCommandLine(const ProgramInfo& program,
                                   std::span<const CommandLineOption> options, int argc,
                                   const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == kHelp) return Exit(0, HelpText(program, options), "");
    if (arg == kVersion) return Exit(0, VersionLine(program) + "\n", "");
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const CommandLineOption* option = name.starts_with("--") ? Find(options, name) : nullptr;
    if (option == nullptr) return UsageError(program, options);
    std::string_view value;
    if (option->value_name.empty()) {
      if (equals != std::string_view::npos) return UsageError(program, options);
    } else if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return UsageError(program, options);
    }
    if (!option->take(value)) return UsageError(program, options);
  }
  return CommandLineVerdict{};
}

std::optional<CommandLineVerdict> ReadHelpOrVersion(const ProgramInfo& program,
                                                    std::string_view usage, int argc,
                                                    const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == kHelp) return Exit(0, std::string(usage) + "\n", "");
    if (arg == kVersion) return Exit(0, VersionLine(program) + "\n", "");
  }
  return std::nullopt;
}

std::optional<int> Answer(const CommandLineVerdict& verdict) {
  std::fwrite(verdict.out.data(), 1, verdict.out.size(), stdout);
  std::fwrite(verdict.err.data(), 1, verdict.err.size(), stderr);
  std::fflush(stdout);
  if (verdict.run) return std::nullopt;
  return verdict.exit_code;
}

}  // namespace ansicomic
