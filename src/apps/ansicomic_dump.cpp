// ansicomic-dump: shows the inside of the emulated display as text, so an artist can check what a
// page will look like, byte for byte, and tests can compare whole screens.
//
//   ansicomic-dump [--at X,Y] < bytes        feed standard input through the interpreter
//   ansicomic-dump --page NAME [--page NAME ...]   draw built-in pages as the show does
//   ansicomic-dump --show                    run the whole show under a virtual clock
//   ansicomic-dump --transcript              the story as plain text, from the same run
//   ansicomic-dump --check DIR               check the content files in DIR against their rules
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/ansi.h"
#include "apps/dump_arguments.h"
#include "console/console.h"
#include "files/safe_text.h"
#include "harness/autopilot.h"
#include "harness/content_check.h"
#include "harness/transcript.h"
#include "platform/memory/memory_platform.h"
#include "show/dump.h"
#include "show/pages.h"
#include "show/present.h"
#include "show/script.h"
#include "video/dac.h"

namespace {

using namespace ansicomic;

// Standard output through stdio, with its first failure kept: the reason (errno) belongs to the
// write that failed, not to whatever ran after it.
int output_error = 0;

void Print(std::string_view text) {
  if (output_error != 0 || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) output_error = errno;
}

// One line for a failed input or output step, and the exit code of such a failure.
int Fail(const std::string& step, int error) {
  std::fprintf(stderr, "ansicomic-dump: %s: %s\n", SafeToShow(step).c_str(), std::strerror(error));
  return 1;
}

// Every byte of the output handed to the system, or the reason why not. A failure of a write
// that did not go through Print (printf) leaves only stdio's error flag, and errno perhaps.
int FinishOutput(int code) {
  errno = 0;
  if (output_error == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0))
    output_error = errno != 0 ? errno : EIO;
  if (output_error != 0) return Fail("writing standard output", output_error);
  return code;
}

long long Milliseconds(PlatformTime time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

// Hands every byte of `fd` to `take`, a block at a time. Returns 0, or the reason reading
// failed.
template <typename Take>
int ReadBlocks(int fd, Take&& take) {
  std::array<std::uint8_t, 64 * 1024> block;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    take(std::span<const std::uint8_t>(block.data(), static_cast<std::size_t>(got)));
  }
}

int DumpInput(int x, int y) {
  MemoryPlatform platform;
  Frame display = BlankDisplay();
  display.cursor_column = x;
  display.cursor_row = y;
  ConsoleInit(platform, display);
  AnsiReset();
  int read_error = 0;
  const int code = RunProgram([&] {
    read_error =
        ReadBlocks(STDIN_FILENO, [](std::span<const std::uint8_t> bytes) { AnsiFeed(bytes); });
  });
  if (read_error != 0) return Fail("reading standard input", read_error);
  if (code != 0) return code;
  Print(DumpState(ConsoleDisplay()));
  return 0;
}

int DumpPages(const std::vector<std::string>& names) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  FillPages();
  SavedPalette = ConsoleDisplay().dac;
  for (std::string_view name : names) {
    if (!FindScreenPage(name) && !FindStoryPicture(name)) {
      std::string known;
      for (const ContentFile& file : ContentFiles())
        if (file.kind != ContentKind::kStoryLines)
          known += (known.empty() ? "" : ", ") + std::string(file.name);
      std::fprintf(stderr, "ansicomic-dump: no page called '%s' (%s)\n", SafeToShow(name).c_str(),
                   known.c_str());
      return 2;
    }
  }
  const int code = RunProgram([&] {
    for (std::string_view name : names) {
      if (const ScreenPage* page = FindScreenPage(name))
        ShowPage(*page);
      else
        ShowStoryPicture(*FindStoryPicture(name));
    }
  });
  if (code != 0) return code;
  Print(DumpState(ConsoleDisplay()));
  return 0;
}

// Runs the show, pressing a space whenever it waits for a key, and prints the screen each time.
int DumpShow() {
  MemoryPlatform platform;
  int snapshots = 0;
  Autopilot autopilot({}, [&](KeyWait wait, MemoryPlatform& p) {
    Print("snapshot " + std::to_string(++snapshots) + " at " +
          std::to_string(Milliseconds(p.Now())) +
          " ms: " + (wait == KeyWait::kPause ? "pause" : "readkey") + "\n");
    Print(DumpState(ConsoleDisplay(), DumpExtras::kShow));
  });
  autopilot.Attach(platform);
  const int code = PlayShow(platform, BlankDisplay());
  Print("exit " + std::to_string(code) + " at " + std::to_string(Milliseconds(platform.Now())) +
        " ms\n");
  return code;
}

// Prints every broken rule of the content files in `folder` as file:line:column: message.
// A folder that is not there, or is no folder, gets one line rather than one per file.
int CheckFolder(const std::string& folder) {
  const std::string step = "reading folder '" + folder + "'";
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    const int error = errno;
    return Fail(step, error);
  }
  if (!S_ISDIR(status.st_mode)) return Fail(step, ENOTDIR);
  const std::vector<ContentProblem> problems = CheckContent(ReadContentFolder(folder));
  for (const ContentProblem& problem : problems) Print(SafeToShow(FormatProblem(problem)) + "\n");
  if (!problems.empty()) return 1;
  Print(std::to_string(ContentFiles().size()) + " files in " + SafeToShow(folder) +
        " keep every rule\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  DumpArguments arguments;
  if (const auto exit_code = Answer(ReadDumpCommandLine(argc, argv, arguments))) return *exit_code;
  if (arguments.check_folder) return FinishOutput(CheckFolder(*arguments.check_folder));
  if (arguments.show) return FinishOutput(DumpShow());
  if (arguments.transcript) {
    const TranscriptRun run = TranscribeShow();
    Print(run.text);
    return FinishOutput(run.exit_code);
  }
  if (!arguments.pages.empty()) return FinishOutput(DumpPages(arguments.pages));
  return FinishOutput(DumpInput(arguments.x, arguments.y));
}
