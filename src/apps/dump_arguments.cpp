// ansicomic-dump's table of options, one row a mode, and its one rule across them: one mode at a
// time.
#include "apps/dump_arguments.h"

#include <string_view>

#include "platform/frame.h"

namespace ansicomic {

namespace {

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

}  // namespace

CommandLineVerdict ReadDumpCommandLine(int argc, const char* const* argv,
                                       DumpArguments& arguments) {
  const ProgramInfo program{"ansicomic-dump",
                            "Shows the inside of the emulated text display as text, one mode at a "
                            "time.\nWithout one, it dumps what standard input draws.",
                            OptionLayout::kModes, "< bytes"};
  const CommandLineOption options[] = {
      {"--at",
       Text("X,Y",
            "a column from 1 to " + std::to_string(kScreenColumns) + " and a row from 1 to " +
                std::to_string(kScreenRows) + " as X,Y",
            [&arguments](std::string_view position) {
              arguments.at_given = ParsePosition(position, arguments.x, arguments.y);
              return arguments.at_given;
            }),
       "start the cursor at column X, row Y (default 1,1)"},
      // The one option that may come again: the pages are drawn in order, each on what the one
      // before left (its colours too), as the show draws them.
      {"--page", Text("NAME", "a page name", arguments.pages),
       "draw a built-in page; again for the next, in order", Times::kRepeatable},
      {"--show", Flag(arguments.show), "run the show, dumping the screen at every key wait"},
      {"--transcript", Flag(arguments.transcript), "print the story as plain text"},
      {"--check", Text("DIR", "a folder name", arguments.check_folder),
       "check the content files in DIR against their rules"},
  };
  CommandLineVerdict verdict = ReadCommandLine(program, options, argc, argv);
  if (!verdict.run) return verdict;
  const int modes = (arguments.at_given ? 1 : 0) + (arguments.pages.empty() ? 0 : 1) +
                    (arguments.show ? 1 : 0) + (arguments.transcript ? 1 : 0) +
                    (arguments.check_folder ? 1 : 0);
  if (modes > 1)
    return UsageMistake(program, options,
                        "only one of --at, --page, --show, --transcript and --check may be given");
  return verdict;
}

}  // namespace ansicomic
