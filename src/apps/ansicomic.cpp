// ansicomic: plays the comic full-screen in the terminal. Takes --colours; other arguments are
// ignored.
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/terminal/terminal_app.h"
#include "show/script.h"

namespace {

constexpr std::string_view kColoursUsage = "usage: ansicomic [--colours=auto|palette|24bit|256]";

// The --colours=WHICH (or --colours WHICH) option; the last one counts. Nothing when its value
// is missing or unknown.
std::optional<ansicomic::ColourChoice> ColoursOption(int argc, char** argv) {
  constexpr std::string_view kOption = "--colours";
  ansicomic::ColourChoice choice = ansicomic::ColourChoice::kAuto;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::string_view value;
    if (argument == kOption) {
      if (i + 1 >= argc) return std::nullopt;
      value = argv[++i];
    } else if (argument.substr(0, kOption.size() + 1) == "--colours=") {
      value = argument.substr(kOption.size() + 1);
    } else {
      continue;
    }
    const std::optional<ansicomic::ColourChoice> parsed = ansicomic::ParseColourChoice(value);
    if (!parsed) return std::nullopt;
    choice = *parsed;
  }
  return choice;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ansicomic::ColourChoice> colours = ColoursOption(argc, argv);
  if (!colours) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kColoursUsage.size()), kColoursUsage.data());
    return 2;
  }
  return ansicomic::RunInTerminal(ansicomic::PlayShow, *colours);
}
