// The command-line conventions that every ansicomic program keeps: --help prints the usage and
// the options and exits 0, --version prints the program's name and version and exits 0, and a
// mistake prints one line saying what was wrong ("NAME: unknown option --bogus") and the usage
// line on standard error and exits 2. Nothing is touched before the command line has been read,
// so a mistyped option leaves the terminal alone.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ansicomic {

// The version of the whole project, as the build gives it.
std::string_view ProjectVersion();

// An option a program takes besides --help and --version, written --name VALUE or --name=VALUE
// when it takes a value. `take` is handed the value ("" for a flag) and answers "" when it is one
// the program can use, or else why not, worded to follow the option's name: "takes auto or
// 24bit, not mauve" (TakesOnly words that).
struct CommandLineOption {
  std::string_view name;        // "--colours"
  std::string_view value_name;  // "auto|palette|24bit|256"; empty for a flag
  std::string_view help;        // one line for --help
  std::function<std::string(std::string_view value)> take;
};

// "takes WHAT, not VALUE", an empty VALUE called "an empty value": a refusal for `take`.
std::string TakesOnly(std::string_view what, std::string_view value);

// `text` as a whole decimal number from `lowest` to `highest`: digits only, after a '-' for a
// negative one; no spaces, no '+', no fraction. Nothing when it is not one, or out of range.
std::optional<long long> ParseNumber(std::string_view text, long long lowest, long long highest);

// What the program is, for its usage line and --version.
struct ProgramInfo {
  std::string_view name;     // "ansicomic"
  std::string_view summary;  // one line under the usage in --help
};

// "usage: NAME [--opt=VALUE] ... [--help] [--version]".
std::string UsageLine(const ProgramInfo& program, std::span<const CommandLineOption> options);
// The usage line, the summary and one line per option.
std::string HelpText(const ProgramInfo& program, std::span<const CommandLineOption> options);
// "NAME VERSION".
std::string VersionLine(const ProgramInfo& program);

// What reading the command line came to: the program runs, or it exits at once with `exit_code`
// after writing `out` to standard output and `err` to standard error.
struct CommandLineVerdict {
  bool run = true;
  int exit_code = 0;
  std::string out;
  std::string err;
  std::string program;  // the program's name, for a failure to write `out`
};

// Reads arguments 1 to argc-1 against `options`. The first of --help, --version or a mistake
// decides; the options' `take` calls happen in order until then.
CommandLineVerdict ReadCommandLine(const ProgramInfo& program,
                                   std::span<const CommandLineOption> options, int argc,
                                   const char* const* argv);

// The verdict on a mistaken command line: "NAME: REASON" and then `usage_line` on standard error,
// exit code 2. The reason may hold what was typed: it is shown through SafeToShow, so that it
// stays one line and cannot steer the terminal.
CommandLineVerdict UsageMistake(const ProgramInfo& program, std::string_view reason,
                                std::string_view usage_line);

// The reason for an argument that is none of the program's options: "unknown option --bogus"
// (the name only, without what follows an '='), or "unexpected argument story.ans".
std::string NotAnOption(std::string_view argument);

// For programs that read their own options: when any argument is exactly --help or --version,
// the verdict for it (with `usage` as the whole --help text); nothing otherwise.
std::optional<CommandLineVerdict> ReadHelpOrVersion(const ProgramInfo& program,
                                                    std::string_view usage, int argc,
                                                    const char* const* argv);

// Writes the verdict's texts; returns the exit code, or nothing when the program is to run. When
// `out` cannot be written (--help into a full disk), that is said on standard error in one line,
// "NAME: writing standard output: REASON", and the exit code is 1.
std::optional<int> Answer(const CommandLineVerdict& verdict);

}  // namespace ansicomic
