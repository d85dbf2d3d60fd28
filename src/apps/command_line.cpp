/*
 * Turns argv into a verdict by walking it left to right against a table of option rows, and builds
 * the usage and help texts from that same table. Reading only fills in a CommandLineVerdict;
 * nothing is printed until Answer writes the verdict's texts and tells the caller to run or exit.
 * Values reach the caller's variables through each row's `take` as soon as the option is met, so a
 * mistake further along leaves the earlier ones already stored. Rules across options are checked
 * by the caller afterwards, which can make the same kind of refusal with UsageMistake.
 */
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
constexpr std::string_view kEndOfOptions = "--";

// The option as the usage line and --help write it: "--out FILE", "--colours=auto|24bit" (a list
// of words after '=', so that the '|' stays with its option), "--show".
std::string Written(const CommandLineOption& option) {
  std::string text(option.name);
  // Appended piece by piece: g++ 12 at -O3 warns of a false overlap (-Wrestrict) in the memcpy of
  // "=" + std::string(...) inlined into an append.
  if (option.value.kind != OptionValue::Kind::kNone) {
    text += option.value.kind == OptionValue::Kind::kOneOf ? '=' : ' ';
    text += option.value.shown;
  }
  return text;
}

// Ends the run: `run` is false whatever the exit code, so --help with code 0 stops the program
// just as a mistake with code 2 does.
CommandLineVerdict Exit(const ProgramInfo& program, int exit_code, std::string out,
                        std::string err) {
  return CommandLineVerdict{false, exit_code, std::move(out), std::move(err),
                            std::string(program.name)};
}

// Returns the address of the row inside `options`, not of a copy: ReadCommandLine subtracts the
// table's start from it to get the row's index.
const CommandLineOption* Find(std::span<const CommandLineOption> options, std::string_view name) {
  for (const CommandLineOption& option : options)
    if (option.name == name) return &option;
  return nullptr;
}

// What follows "--": none of the programs takes anything there.
std::string NotAnOperand(std::string_view argument) {
  if (argument.empty()) return "unexpected empty argument";
  return "unexpected argument " + std::string(argument);
}

}  // namespace

// The callback keeps a reference to `into`, as those of the two storing Text overloads do, so the
// variable must outlive the option table.
OptionValue Flag(bool& into) {
  return {OptionValue::Kind::kNone, "", "", [&into](std::string_view) {
            into = true;
            return true;
          }};
}

OptionValue Text(std::string_view shown, std::string_view what, std::optional<std::string>& into) {
  return Text(shown, what, [&into](std::string_view value) {
    into = std::string(value);
    return true;
  });
}

// Collects more than one value only if the row is Times::kRepeatable; otherwise ReadCommandLine
// refuses the second before it gets here.
OptionValue Text(std::string_view shown, std::string_view what, std::vector<std::string>& into) {
  return Text(shown, what, [&into](std::string_view value) {
    into.emplace_back(value);
    return true;
  });
}

OptionValue Text(std::string_view shown, std::string_view what,
                 std::function<bool(std::string_view value)> take) {
  return {OptionValue::Kind::kText, std::string(shown), std::string(what), std::move(take)};
}

std::string TakesOnly(std::string_view what, std::string_view value) {
  return "takes " + std::string(what) + ", not " +
         (value.empty() ? std::string("an empty value") : std::string(value));
}

std::optional<long long> ParseNumber(std::string_view text, long long lowest, long long highest) {
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character that does not fit: "12x" gives 12 with `end` at the
  // 'x', so only the check of `end` refuses it. Empty text and numbers too big for long long come
  // back as an error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

CommandLineVerdict UsageMistake(const ProgramInfo& program,
                                std::span<const CommandLineOption> options,
                                std::string_view reason) {
  const std::string line = SafeToShow(std::string(program.name) + ": " + std::string(reason));
  return Exit(program, 2, "", line + "\n" + UsageLine(program, options) + "\n");
}

std::string NotAnOption(std::string_view argument) {
  // A lone "-" counts as an operand, not an option. With no '=' in the argument, find gives npos
  // and substr keeps the whole of it.
  if (argument.starts_with('-') && argument != "-")
    return "unknown option " + std::string(argument.substr(0, argument.find('=')));
  return NotAnOperand(argument);
}

std::string UsageLine(const ProgramInfo& program, std::span<const CommandLineOption> options) {
  std::string line = "usage: " + std::string(program.name);
  if (program.layout == OptionLayout::kSettings) {
    for (const CommandLineOption& option : options)
      line += " [" + Written(option) + "]" + (option.times == Times::kRepeatable ? "..." : "");
    return line + " [" + std::string(kHelp) + "] [" + std::string(kVersion) + "]";
  }
  std::string_view between = " ";
  for (const CommandLineOption& option : options) {
    const std::string written = Written(option);
    line += between;
    // Only the first mode is bracketed, since it may be left out. With an empty table `between` is
    // still a space at the end, giving "usage: NAME --help | --version".
    if (&option == &options.front()) {
      line += "[" + written + "]";
      if (!program.first_mode_reads.empty()) line += " " + std::string(program.first_mode_reads);
    } else {
      line += written;
    }
    // A repeatable mode reads "--page NAME [--page NAME ...]".
    if (option.times == Times::kRepeatable) line += " [" + written + " ...]";
    between = " | ";
  }
  return line + std::string(between) + std::string(kHelp) + " | " + std::string(kVersion);
}

std::string HelpText(const ProgramInfo& program, std::span<const CommandLineOption> options) {
  std::string text = UsageLine(program, options) + "\n" + std::string(program.summary) + "\n\n";
  // The explanations start in one column, past the longest option.
  std::size_t column = 28;
  // The 2 keeps a gap before the explanation: an option 30 characters long moves the column from
  // 28 to 32. It also means that the resize below only ever pads and never cuts.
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
  const auto mistake = [&](const std::string& reason) {
    return UsageMistake(program, options, reason);
  };
  std::vector<bool> given(options.size(), false);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only arguments in option position are compared here. A value taken by ++i below is skipped,
    // so in "--out --help" the second word is the value of --out.
    if (arg == kHelp) return Exit(program, 0, HelpText(program, options), "");
    if (arg == kVersion) return Exit(program, 0, VersionLine(program) + "\n", "");
    if (arg == kEndOfOptions) {
      if (i + 1 < argc) return mistake(NotAnOperand(argv[i + 1]));
      break;
    }
    // Split at the first '=', so that a value may hold more of them: "--out=a=b" gives the value
    // "a=b".
    const std::size_t equals = arg.find('=');
    const bool has_value = equals != std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const std::string with_name(name);
    // The bare words were answered above, so what arrives here has an '=' after it.
    if (name == kHelp || name == kVersion) return mistake(with_name + " takes no value");
    const CommandLineOption* option = name.starts_with("--") ? Find(options, name) : nullptr;
    if (option == nullptr) return mistake(NotAnOption(arg));

    std::string_view value;
    const bool takes_value = option->value.kind != OptionValue::Kind::kNone;
    if (!takes_value) {
      if (has_value) return mistake(with_name + " takes no value");
    } else if (has_value) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return mistake(with_name + " needs a value");
    }
    const auto row = static_cast<std::size_t>(option - options.data());
    // Checked before `take`, so a refused repeat does not overwrite the first value.
    if (given[row] && option->times == Times::kOnce) return mistake(with_name + " is given twice");
    given[row] = true;
    if (!takes_value)
      option->value.take("");
    else if (value.empty() || !option->value.take(value))
      return mistake(with_name + " " + TakesOnly(option->value.what, value));
  }
  // The default verdict has `run` true and no texts, so Answer prints nothing and returns nothing.
  return CommandLineVerdict{};
}

std::optional<int> Answer(const CommandLineVerdict& verdict) {
  // The first failing call's errno is the reason: a later one may change it.
  int out_error = 0;
  // Cleared so that an errno left by earlier code is not reported as the reason; if the failing
  // call sets none, EIO stands in.
  errno = 0;
  // The flush matters because stdio may hold the text in its buffer, and a full disk then shows
  // only when it is written out. An empty `out` passes, as 0 bytes written equals its size.
  if (std::fwrite(verdict.out.data(), 1, verdict.out.size(), stdout) != verdict.out.size() ||
      std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
    out_error = errno != 0 ? errno : EIO;
  std::fwrite(verdict.err.data(), 1, verdict.err.size(), stderr);
  // Takes precedence over the verdict's own exit code: --help that could not be written returns 1,
  // not 0.
  if (out_error != 0) {
    std::fprintf(stderr, "%s: writing standard output: %s\n", verdict.program.c_str(),
                 std::strerror(out_error));
    return 1;
  }
  if (verdict.run) return std::nullopt;
  return verdict.exit_code;
}

}  // namespace ansicomic
