/*
 * Plays the pages on a throwaway in-memory console and copies the whole display after each one,
 * without resetting the console between pages.
 */
#include "harness/page_drawing.h"

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "show/present.h"
#include "video/dac.h"

namespace ansicomic {

std::vector<Frame> DrawScreenPages(std::span<const ScreenPage* const> pages) {
  MemoryPlatform platform;
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  FillPages();
  SavedPalette = ConsoleDisplay().dac;
  std::vector<Frame> frames;
  // A page that ends the run leaves only the frames copied before it.
  RunProgram([&] {
    for (const ScreenPage* page : pages) {
      ShowPage(*page);
      frames.push_back(ConsoleDisplay());
    }
  });
  return frames;
}

}  // namespace ansicomic
