// ansicomic-dump's command line: one mode (--at, --page, --show, --transcript or --check) and its
// settings.
#pragma once

#include <string_view>
#include <vector>

#include "apps/command_line.h"

namespace ansicomic {

// What the command line asks for: one mode, and its settings.
struct DumpArguments {
  int x = 1, y = 1;
  bool at_given = false;
  std::vector<std::string_view> pages;
  bool show = false;
  bool transcript = false;
  const char* check_folder = nullptr;
};

// The verdict on the command line (--help, --version, a mistake, or run), the mode and its
// settings in `arguments` when it runs. The page names point into `argv`.
CommandLineVerdict ReadDumpCommandLine(int argc, const char* const* argv, DumpArguments& arguments);

}  // namespace ansicomic
