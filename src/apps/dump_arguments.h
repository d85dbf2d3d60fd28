// ansicomic-dump's command line: one mode (--at, --page, --show, --transcript or --check) and its
// settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/command_line.h"

namespace ansicomic {

// What the command line asks for: one mode, and its settings.
struct DumpArguments {
  int x = 1, y = 1;
  bool at_given = false;
  std::vector<std::string> pages;
  bool show = false;
  bool transcript = false;
  std::optional<std::string> check_folder;
};

// The verdict on the command line (--help, --version, a mistake, or run), the mode and its
// settings in `arguments` when it runs.
CommandLineVerdict ReadDumpCommandLine(int argc, const char* const* argv, DumpArguments& arguments);

}  // namespace ansicomic
