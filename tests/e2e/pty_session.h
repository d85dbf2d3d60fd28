// A program run in a pseudo-terminal, as a user runs it from a shell, and what that terminal
// shows, read through libvterm, which takes palette changes (OSC 4 and 104) as xterm does. The
// end-to-end tests and the timing benchmark drive `ansicomic` with it: they read the screen, press
// keys, send signals and resize the window.
//
// The program runs as a shell's foreground job: a small session leader process (the "shell")
// owns the terminal, the program has a process group of its own in the foreground, and the
// shell reports when it stops, continues and ends. So Ctrl-Z stops it as it would in a shell.
#pragma once

#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/vterm_palette.h"

namespace ansicomic::testing {

struct PtyOptions {
  std::vector<std::string> argv;  // the program and its arguments
  int columns = 80;
  int rows = 25;
  // Environment changes: a value sets the variable, none removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  bool input_from_null = false;  // standard input from /dev/null instead of the terminal
  bool output_to_pipe = false;   // standard output into a pipe instead of the terminal
  bool hangup_ignored = false;   // started with SIGHUP ignored, as under nohup

  // How the terminal answers the program's queries: as libvterm does (DA1, DA2 ...), or not at
  // all; and, either way, with these answers to these queries (each query's bytes as the
  // program writes them), and with the palette entries for OSC 4 ; n ; ?, as xterm answers.
  bool emulator_answers = true;
  std::vector<std::pair<std::string, std::string>> answers;
  bool answers_palette = false;
  // Palette entries as set before the program started (0xRRGGBB), different from the ones that
  // OSC 104 brings back.
  std::vector<std::pair<int, std::uint32_t>> palette;
};

class PtySession {
 public:
  explicit PtySession(const PtyOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Takes the program's output and the shell's reports for up to `timeout`, returning early,
  // with true, once `done` holds (it is checked after every read).
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  void Pump(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
  }

  void Type(std::string_view bytes) const;  // as keys typed on the terminal
  void Signal(int signal_number) const;     // to the program
  void Resize(int columns, int rows);
  // From now on the terminal takes at most `bytes_per_second` of the program's output while
  // pumping, as a slow link does; 0 is a terminal that has stopped reading.
  void LimitReading(int bytes_per_second);
  void ReadFreely() { read_rate_.reset(); }  // everything as it comes, as at the start
  // Whether the terminal has no room left for the program's output: its next write would wait.
  bool OutputFull() const;
  // Fills what room is left with NUL bytes (which a terminal ignores, even inside an escape
  // sequence), as another program writing to the terminal would: afterwards not one more byte
  // fits until the terminal reads. Only while the program is not in a write itself, which
  // would keep others out.
  void FillOutput() const;
  // The terminal's side closes, as when its window is closed; its screen stays as it was.
  void HangUp();

  // The screen: rows and columns 1-based, as the terminal's window shows them.
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // UTF-8, blanks as spaces; columns `from` to `to` (the whole row by default).
  std::string RowText(int row, int from = 1, int to = 0) const;
  std::string ScreenText() const;  // every row, each ending in a line feed
  // Characters and colours of every cell: equal snapshots look alike.
  std::string Snapshot() const;
  // Whether every cell looks black: black background and nothing drawn in another colour.
  bool LooksBlack() const;
  // Cells that show the terminal's default background: erased in it, or never written.
  int CellsInDefaultBackground() const;
  // A cell's colours as 0xRRGGBB.
  std::uint32_t ForegroundAt(int row, int column) const;
  std::uint32_t BackgroundAt(int row, int column) const;
  // A palette entry as 0xRRGGBB.
  std::uint32_t PaletteEntry(int index) const { return palette_.Colour(index); }
  bool AlternateScreen() const { return alternate_screen_; }
  bool CursorVisible() const { return cursor_visible_; }

  // The terminal's modes as the program found them, and now.
  const termios& InitialModes() const { return initial_modes_; }
  termios CurrentModes() const;

  int ProgramPid() const { return program_pid_; }
  bool Stopped() const { return stopped_; }
  bool Ended() const { return end_status_.has_value(); }
  std::optional<int> ExitCode() const;      // when it exited by itself
  std::optional<int> EndingSignal() const;  // when a signal ended it
  std::chrono::steady_clock::time_point EndedAt() const { return ended_at_; }
  // What the program wrote to standard output when it goes into a pipe, and to standard error.
  const std::string& PipedOutput() const { return piped_output_; }
  // Every byte the program wrote to the terminal.
  const std::string& Output() const { return output_; }

 private:
  void Spawn(const PtyOptions& options);
  VTermScreenCell CellAt(int row, int column) const;  // colours as RGB
  void TakeReports();
  void TakeOutput();  // what the terminal may take of the program's output now
  static void TakePipe(int& fd, std::string& into);
  void AnswerQueries();  // in what the program wrote since the last call
  // The answer to the palette query at the start of `text`, if it is one; `length` is set to
  // the query's, and to 0 where `text` may be the start of one, cut short.
  std::optional<std::string> PaletteAnswer(std::string_view text, std::size_t& length) const;
  static int OnTermProp(VTermProp prop, VTermValue* value, void* self);
  static void OnEmulatorOutput(const char* bytes, size_t length, void* self);

  int master_fd_ = -1;
  int slave_fd_ = -1;             // kept open so the modes stay readable after the program ends
  int reports_fd_ = -1;           // the shell's reports
  int piped_fd_ = -1;             // standard output and error of the program, when piped
  std::optional<int> read_rate_;  // bytes a second; none: no limit
  double read_allowance_ = 0;
  std::chrono::steady_clock::time_point allowance_at_{};
  int program_pid_ = -1;
  int shell_pid_ = -1;
  int columns_ = 80;
  int rows_ = 25;
  termios initial_modes_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool alternate_screen_ = false;
  bool cursor_visible_ = true;
  bool stopped_ = false;
  std::optional<int> end_status_;
  std::chrono::steady_clock::time_point ended_at_{};
  std::string piped_output_;
  std::string output_;
  VtermPalette palette_;  // the terminal repaints on palette changes, as xterm does
  bool emulator_answers_ = true;
  std::vector<std::pair<std::string, std::string>> answers_;
  bool answers_palette_ = false;
  std::size_t answered_up_to_ = 0;  // in output_
};

// Equal in the settings that a full-screen program changes and must give back.
bool SameModes(const termios& a, const termios& b);

}  // namespace ansicomic::testing
