#include "apps/command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "files/safe_text.h"

namespace ansicomic {
namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

std::string Written(const CommandLineOption& option) {
  std::string text(option.name);
  // Appended piece by piece: g++ 12 at -O3 warns of a false overlap (-Wrestrict) in the memcpy of
  // "=" + std::string(...) inlined into an append.
  if (!option.value_name.empty()) {
    text += '=';
    text += option.value_name;
  }
  return text;
}

CommandLineVerdict Exit(const ProgramInfo& program, int exit_code, std::string out,
                        std::string err) {
  return CommandLineVerdict{false, exit_code, std::move(out), std::move(err),
                            std::string(program.name)};
}

CommandLineVerdict UsageError(const ProgramInfo& program,
                              std::span<const CommandLineOption> options, std::string_view reason) {
  return UsageMistake(program, reason, UsageLine(program, options));
}

const CommandLineOption* Find(std::span<const CommandLineOption> options, std::string_view name) {
  for (const CommandLineOption& option : options)
    if (option.name == name) return &option;
  return nullptr;
}

}  // namespace

std::string TakesOnly(std::string_view what, std::string_view value) {
  return "takes " + std::string(what) + ", not " +
         (value.empty() ? std::string("an empty value") : std::string(value));
}

std::optional<long long> ParseNumber(std::string_view text, long long lowest, long long highest) {
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

CommandLineVerdict UsageMistake(const ProgramInfo& program, std::string_view reason,
                                std::string_view usage_line) {
  const std::string line = SafeToShow(std::string(program.name) + ": " + std::string(reason));
  return Exit(program, 2, "", line + "\n" + std::string(usage_line) + "\n");
}

std::string NotAnOption(std::string_view argument) {
  if (argument.empty()) return "unexpected empty argument";
  if (argument.starts_with('-') && argument != "-")
    return "unknown option " + std::string(argument.substr(0, argument.find('=')));
  return "unexpected argument " + std::string(argument);
}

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
    if (arg == kHelp) return Exit(program, 0, HelpText(program, options), "");
    if (arg == kVersion) return Exit(program, 0, VersionLine(program) + "\n", "");
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const std::string with_name(name);
    if (name == kHelp || name == kVersion)
      return UsageError(program, options, with_name + " takes no value");
    const CommandLineOption* option = name.starts_with("--") ? Find(options, name) : nullptr;
    if (option == nullptr) return UsageError(program, options, NotAnOption(arg));
    std::string_view value;
    if (option->value_name.empty()) {
      if (equals != std::string_view::npos)
        return UsageError(program, options, with_name + " takes no value");
    } else if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return UsageError(program, options, with_name + " needs a value");
    }
    const std::string refusal = option->take(value);
    if (!refusal.empty()) return UsageError(program, options, with_name + " " + refusal);
  }
  return CommandLineVerdict{};
}

std::optional<CommandLineVerdict> ReadHelpOrVersion(const ProgramInfo& program,
                                                    std::string_view usage, int argc,
                                                    const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == kHelp) return Exit(program, 0, std::string(usage) + "\n", "");
    if (arg == kVersion) return Exit(program, 0, VersionLine(program) + "\n", "");
  }
  return std::nullopt;
}

std::optional<int> Answer(const CommandLineVerdict& verdict) {
  // The first failing call's errno is the reason: a later one may change it.
  int out_error = 0;
  errno = 0;
  if (std::fwrite(verdict.out.data(), 1, verdict.out.size(), stdout) != verdict.out.size() ||
      std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
    out_error = errno != 0 ? errno : EIO;
  std::fwrite(verdict.err.data(), 1, verdict.err.size(), stderr);
  if (out_error != 0) {
    std::fprintf(stderr, "%s: writing standard output: %s\n", verdict.program.c_str(),
                 std::strerror(out_error));
    return 1;
  }
  if (verdict.run) return std::nullopt;
  return verdict.exit_code;
}

}  // namespace ansicomic
