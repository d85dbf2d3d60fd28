// ansicomic-record's command line: its table of options, read into RecordArguments.
#pragma once

#include <optional>
#include <string>

#include "apps/command_line.h"
#include "record/picture_aspect.h"

namespace ansicomic {

struct RecordArguments {
  std::optional<std::string> out;  // "-" for standard output
  std::optional<std::string> png_folder;
  std::optional<std::string> gif;
  std::optional<std::string> video;
  std::optional<std::string> captions;
  std::optional<long long> key_delay_ms;
  std::optional<int> scene;
  std::optional<PictureAspect> aspect;
  bool gif_once = false;
};

// The verdict on the command line (--help, --version, a mistake, or run), the options in
// `arguments` when it runs. With no file asked for, the asciicast goes to standard output.
CommandLineVerdict ReadRecordCommandLine(int argc, const char* const* argv,
                                         RecordArguments& arguments);

}  // namespace ansicomic
