// The command line that every ansicomic program reads, the same way: a table of the options it
// takes, each written --name VALUE or --name=VALUE, and once unless its row says it may come
// again; --help prints the usage line, a summary and one line per option and exits 0; --version
// prints the program's name and version and exits 0; "--" ends the options (none of the programs
// takes anything after them); and a mistake prints one line saying what was wrong
// ("NAME: unknown option --bogus") and the usage line on standard error and exits 2. The usage
// line and the help are made from the table. Nothing is touched before the command line has been
// read, so a mistyped option leaves the terminal alone.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ansicomic {

// The version of the whole project, as the build gives it.
std::string_view ProjectVersion();

// `text` as a whole decimal number from `lowest` to `highest`: digits only, after a '-' for a
// negative one; no spaces, no '+', no fraction. Nothing when it is not one, or out of range.
std::optional<long long> ParseNumber(std::string_view text, long long lowest, long long highest);

// "takes WHAT, not VALUE", an empty VALUE called "an empty value": a refusal of a value.
std::string TakesOnly(std::string_view what, std::string_view value);

// What an option takes after its name and where it goes, made by Flag, Text, Number or OneOf.
// `take` is handed a value that is not empty (an empty value is never one, for any option) and
// keeps it, or answers false when it is not one that the option can use.
struct OptionValue {
  enum class Kind : std::uint8_t { kNone, kText, kNumber, kOneOf };
  Kind kind = Kind::kNone;
  std::string shown;  // in the usage line: "FILE", "auto|palette|24bit|256"
  std::string what;   // in a refusal, after "takes": "a file name"
  std::function<bool(std::string_view value)> take;
};

// Nothing: the option is a switch, and `into` becomes true when it is given.
OptionValue Flag(bool& into);

// Any text (not empty), kept in `into`: shown as `shown` ("FILE") and refused as `what`
// ("a file name"). Into a list, each time the option is given.
OptionValue Text(std::string_view shown, std::string_view what, std::optional<std::string>& into);
OptionValue Text(std::string_view shown, std::string_view what, std::vector<std::string>& into);
// Text that `take` reads itself, answering false for a value it cannot use.
OptionValue Text(std::string_view shown, std::string_view what,
                 std::function<bool(std::string_view value)> take);

// A whole number from `lowest` to `highest` (see ParseNumber), refused as "WHAT from LOWEST to
// HIGHEST". The range is narrowed to what `into` can hold.
template <std::integral Integer>
OptionValue Number(std::string_view shown, std::string_view what, long long lowest,
                   long long highest, std::optional<Integer>& into);

// One of a few words, each standing for a value that is put in `into`; shown as
// "word|word|word" and refused as "word, word or word". `choices` holds pairs of a word and its
// value: a table, or the pairs in braces, OneOf<Aspect>({{"4:3", kFourThree}, {"raw", kRaw}}, x).
template <std::ranges::input_range Choices, typename Into>
OptionValue OneOf(const Choices& choices, Into& into);
template <typename Value, typename Into>
OptionValue OneOf(std::initializer_list<std::pair<std::string_view, Value>> choices, Into& into) {
  return OneOf<std::initializer_list<std::pair<std::string_view, Value>>, Into>(choices, into);
}

// Whether an option may be given more than once.
enum class Times : std::uint8_t { kOnce, kRepeatable };

// One row of a program's table of options, besides --help and --version.
struct CommandLineOption {
  std::string_view name;  // "--colours"
  OptionValue value;
  std::string_view help;  // one line for --help
  Times times = Times::kOnce;
};

// How the usage line lays out the options.
enum class OptionLayout : std::uint8_t {
  // Settings that go together: "[--out FILE] [--scene N] [--help] [--version]".
  kSettings,
  // Modes, one at a time, the first of them also what the program does without any:
  // "[--at X,Y] < bytes | --show | --help | --version".
  kModes,
};

// What the program is, for its usage line, --help and --version.
struct ProgramInfo {
  std::string_view name;     // "ansicomic"
  std::string_view summary;  // under the usage line in --help
  OptionLayout layout = OptionLayout::kSettings;
  std::string_view first_mode_reads = {};  // kModes: shown after the first mode ("< bytes")
};

// The usage line, "usage: NAME ...", as `program.layout` lays the options out.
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
// decides; the values are taken in order until then. A program's rules across its options (one
// mode at a time) come after this, with UsageMistake.
CommandLineVerdict ReadCommandLine(const ProgramInfo& program,
                                   std::span<const CommandLineOption> options, int argc,
                                   const char* const* argv);

// The verdict on a mistaken command line: "NAME: REASON" and then the usage line on standard
// error, exit code 2. The reason may hold what was typed: it is shown through SafeToShow, so
// that it stays one line and cannot steer the terminal.
CommandLineVerdict UsageMistake(const ProgramInfo& program,
                                std::span<const CommandLineOption> options,
                                std::string_view reason);

// The reason for an argument that is none of the program's options: "unknown option --bogus"
// (the name only, without what follows an '='), or "unexpected argument story.ans".
std::string NotAnOption(std::string_view argument);

// Writes the verdict's texts; returns the exit code, or nothing when the program is to run. When
// `out` cannot be written (--help into a full disk), that is said on standard error in one line,
// "NAME: writing standard output: REASON", and the exit code is 1.
std::optional<int> Answer(const CommandLineVerdict& verdict);

// ---- the templates' bodies

template <std::integral Integer>
OptionValue Number(std::string_view shown, std::string_view what, long long lowest,
                   long long highest, std::optional<Integer>& into) {
  constexpr auto kLeast = std::numeric_limits<Integer>::min();
  constexpr auto kMost = std::numeric_limits<Integer>::max();
  if (std::cmp_less(lowest, kLeast)) lowest = static_cast<long long>(kLeast);
  if (std::cmp_greater(highest, kMost)) highest = static_cast<long long>(kMost);
  return {OptionValue::Kind::kNumber, std::string(shown),
          std::string(what) + " from " + std::to_string(lowest) + " to " + std::to_string(highest),
          [&into, lowest, highest](std::string_view value) {
            const std::optional<long long> number = ParseNumber(value, lowest, highest);
            if (number) into = static_cast<Integer>(*number);
            return number.has_value();
          }};
}

template <std::ranges::input_range Choices, typename Into>
OptionValue OneOf(const Choices& choices, Into& into) {
  using Value = typename std::ranges::range_value_t<Choices>::second_type;
  const std::vector<std::pair<std::string_view, Value>> kept(std::ranges::begin(choices),
                                                             std::ranges::end(choices));
  OptionValue value{OptionValue::Kind::kOneOf, "", "", nullptr};
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const bool last = i + 1 == kept.size();
    value.shown += (i == 0 ? "" : "|") + std::string(kept[i].first);
    value.what += (i == 0 ? "" : last ? " or " : ", ") + std::string(kept[i].first);
  }
  value.take = [&into, kept](std::string_view word) {
    for (const auto& [choice, meaning] : kept) {
      if (choice != word) continue;
      into = meaning;
      return true;
    }
    return false;
  };
  return value;
}

}  // namespace ansicomic
