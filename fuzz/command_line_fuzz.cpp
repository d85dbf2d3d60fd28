// Arbitrary command lines through each program's own reader: ansicomic's, ansicomic-window's,
// ansicomic-record's and ansicomic-dump's. It must never crash, and every verdict is one of:
// - run: nothing to write, exit code 0, and what was read keeps its program's ranges;
// - --help or --version, named exactly among the words: exit code 0, the usage line and the
//   help, or "NAME VERSION", on standard output, nothing on standard error;
// - a mistake: exit code 2, nothing on standard output, and on standard error two lines, what
//   was wrong after "NAME: ", shown safely (no control character, no broken UTF-8), and the
//   usage line, the same as --help's first line.
// Each reading, done again, comes to the same verdict.
//
// The input is the words, apart by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "apps/dump_arguments.h"
#include "apps/player_arguments.h"
#include "apps/record_arguments.h"
#include "apps/window_arguments.h"
#include "files/safe_text.h"

namespace {

using namespace ansicomic;

constexpr std::size_t kMostWords = 24;

void Require(bool holds, const char* program, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "command_line_fuzz: %s: %s\n", program, what);
  std::abort();
}

bool Same(const CommandLineVerdict& a, const CommandLineVerdict& b) {
  return a.run == b.run && a.exit_code == b.exit_code && a.out == b.out && a.err == b.err &&
         a.program == b.program;
}

void CheckVerdict(const char* program, const CommandLineVerdict& verdict,
                  const std::vector<std::string>& words) {
  const std::string name(program);
  if (verdict.run) {
    Require(verdict.exit_code == 0 && verdict.out.empty() && verdict.err.empty(), program,
            "a run with something to say");
    return;
  }
  Require(verdict.program == program, program, "the verdict names another program");
  if (verdict.exit_code == 0) {
    bool asked = false;
    for (std::size_t i = 1; i < words.size(); ++i)
      asked = asked || words[i] == "--help" || words[i] == "--version";
    Require(asked, program, "help or version that nobody asked for");
    Require(verdict.err.empty(), program, "help or version with something on standard error");
    Require(verdict.out.starts_with("usage: " + name + " ") ||
                verdict.out == VersionLine({program, ""}) + "\n",
            program, "help that is neither the usage nor the version");
    return;
  }
  Require(verdict.exit_code == 2, program, "an exit code other than 0 or 2");
  Require(verdict.out.empty(), program, "a mistake with something on standard output");
  const std::size_t first_end = verdict.err.find('\n');
  Require(first_end != std::string::npos && verdict.err.back() == '\n', program,
          "a mistake whose lines do not end");
  const std::string first = verdict.err.substr(0, first_end);
  const std::string second = verdict.err.substr(first_end + 1);
  Require(first.starts_with(name + ": ") && first.size() > name.size() + 2, program,
          "a mistake that does not start with the program's name");
  Require(SafeToShow(first) == first, program, "a mistake that shows a control character");
  Require(second.starts_with("usage: " + name + " ") && second.find('\n') == second.size() - 1,
          program, "a mistake without the usage line after it");
}

template <typename Read>
void Check(const char* program, const std::vector<std::string>& words, Read&& read) {
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  const CommandLineVerdict verdict = read(argc, argv.data());
  CheckVerdict(program, verdict, words);
  Require(Same(read(argc, argv.data()), verdict), program, "read twice, another verdict");
  if (verdict.exit_code == 2) {
    const char* const help_argv[] = {"", "--help", nullptr};
    const std::string help = read(2, help_argv).out;
    const std::string usage = verdict.err.substr(verdict.err.find('\n') + 1);
    Require(help.starts_with(usage), program, "a mistake's usage line that --help does not give");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = {""};  // argv[0], which no reader looks at
  words.emplace_back();
  for (std::size_t i = 0; i < size && words.size() <= kMostWords; ++i) {
    if (data[i] == 0)
      words.emplace_back();
    else
      words.back() += static_cast<char>(data[i]);
  }
  if (size == 0) words.pop_back();

  Check("ansicomic", words, [](int argc, const char* const* argv) {
    ColourChoice colours = ColourChoice::kAuto;
    return ReadPlayerCommandLine(argc, argv, colours);
  });
  Check("ansicomic-window", words,
        [](int argc, const char* const* argv) { return ReadWindowCommandLine(argc, argv); });
  Check("ansicomic-record", words, [](int argc, const char* const* argv) {
    RecordArguments arguments;
    CommandLineVerdict verdict = ReadRecordCommandLine(argc, argv, arguments);
    if (verdict.run) {
      Require(arguments.out || arguments.png_folder || arguments.gif || arguments.video ||
                  arguments.captions,
              "ansicomic-record", "a run with no output at all");
      for (const auto* path : {&arguments.out, &arguments.png_folder, &arguments.gif,
                               &arguments.video, &arguments.captions})
        Require(!*path || !(*path)->empty(), "ansicomic-record", "an output without a name");
      Require(!arguments.key_delay_ms ||
                  (*arguments.key_delay_ms >= 0 && *arguments.key_delay_ms <= 60000),
              "ansicomic-record", "a key delay out of range");
      Require(!arguments.scene || (*arguments.scene >= 1 && *arguments.scene <= 99),
              "ansicomic-record", "a scene out of range");
    }
    return verdict;
  });
  Check("ansicomic-dump", words, [](int argc, const char* const* argv) {
    DumpArguments arguments;
    CommandLineVerdict verdict = ReadDumpCommandLine(argc, argv, arguments);
    if (verdict.run) {
      const int modes = (arguments.show ? 1 : 0) + (arguments.transcript ? 1 : 0) +
                        (arguments.pages.empty() ? 0 : 1) + (arguments.at_given ? 1 : 0) +
                        (arguments.check_folder ? 1 : 0);
      Require(modes <= 1, "ansicomic-dump", "a run of two modes");
      for (const std::string& page : arguments.pages)
        Require(!page.empty(), "ansicomic-dump", "a page without a name");
      Require(!arguments.check_folder || !arguments.check_folder->empty(), "ansicomic-dump",
              "a check without a folder");
      Require(arguments.x >= 1 && arguments.x <= 80 && arguments.y >= 1 && arguments.y <= 25,
              "ansicomic-dump", "a position off the screen");
    }
    return verdict;
  });
  return 0;
}
