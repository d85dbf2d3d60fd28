#include "tests/e2e/show_viewer.h"

namespace ansicomic::testing {

int WatchShow(PtySession& session, std::chrono::seconds timeout) {
  int pauses = 0;
  bool pause_seen = false;
  bool black_seen = false;
  session.PumpUntil(
      [&] {
        // The prompt's word in columns 37-41 of row 1, the window being 80 columns wide. Counted
        // in cells, not bytes: the picture beside it has line glyphs of several UTF-8 bytes.
        const bool pause = session.RowText(1, 37, 41) == "pause";
        if (pause && !pause_seen) {
          ++pauses;
          session.Type(" ");
        }
        pause_seen = pause;
        const bool black = session.LooksBlack();
        if (black && !black_seen) session.Type(" ");
        black_seen = black;
        return session.Ended();
      },
      timeout);
  return pauses;
}

}  // namespace ansicomic::testing
