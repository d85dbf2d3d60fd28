#include "tests/e2e/show_viewer.h"

#include "show/story_text.h"

namespace ansicomic::testing {

bool PauseShowing(const PtySession& session) {
  // Counted in cells, not bytes: the picture beside the word has line glyphs of several UTF-8
  // bytes.
  const int last_column = kPauseColumn + static_cast<int>(kPauseWord.size()) - 1;
  return session.RowText(kPauseRow, kPauseColumn, last_column) == kPauseWord;
}

int WatchShow(PtySession& session, std::chrono::seconds timeout) {
  int pauses = 0;
  bool pause_seen = false;
  bool black_seen = false;
  session.PumpUntil(
      [&] {
        const bool pause = PauseShowing(session);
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
