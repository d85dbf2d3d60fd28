#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace ansicomic::testing {

namespace {

using Clock = std::chrono::steady_clock;

// What the shell process tells the test about the program.
struct Report {
  // The status also comes with kStopped and kContinued, but TakeReports needs only their kind.
  enum Kind : int { kStarted, kStopped, kContinued, kEnded } kind;
  int value;  // the pid for kStarted, the wait status for kEnded
};

// Both ends are forks of one binary, so the raw struct can cross the pipe. It is far smaller than
// PIPE_BUF, so each report is written whole.
void WriteReport(int fd, Report report) {
  [[maybe_unused]] const ssize_t ignored = write(fd, &report, sizeof report);
}

// U+2500, for example, takes the three-byte branch: 0xE0 | 2, 0x80 | 0x14 and 0x80 | 0 give E2 94
// 80.
void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// The program's side of the fork: its own process group in the foreground of the terminal.
[[noreturn]] void ExecProgram(const PtyOptions& options, int slave_fd, int error_fd) {
  setpgid(0, 0);
  signal(SIGTTOU, SIG_IGN);  // a background group may not take the foreground otherwise
  tcsetpgrp(slave_fd, getpid());
  signal(SIGTTOU, SIG_DFL);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the tests end it with SIGQUIT and SIGSEGV on purpose
  if (options.hangup_ignored) signal(SIGHUP, SIG_IGN);  // kept across exec

  const int input_fd = options.input_from_null ? open("/dev/null", O_RDONLY) : slave_fd;
  dup2(input_fd, STDIN_FILENO);
  // The pipe's descriptor is close-on-exec but its dup2 copies are not, so only standard output
  // and error survive the exec. The terminal's descriptor has no such flag and is closed by hand
  // below.
  dup2(options.output_to_pipe ? error_fd : slave_fd, STDOUT_FILENO);
  dup2(error_fd, STDERR_FILENO);
  if (slave_fd > STDERR_FILENO) close(slave_fd);
  for (const auto& [name, value] : options.environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  // The pointers refer to the strings in `options`, which stay alive until execv replaces the
  // process. execv does not search PATH, so the first argument must be a path.
  std::vector<char*> argv;
  for (const std::string& arg : options.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied from the
  // test process; the test then sees exit code 127.
  _exit(127);
}

pid_t g_program_group = 0;

// A hang-up of the terminal goes to the session's leader; a shell passes it on to its job.
void PassOnHangUp(int) { kill(-g_program_group, SIGHUP); }

// The shell's side: leads a session on the terminal, starts the program and reports on it.
[[noreturn]] void RunShell(const PtyOptions& options, int slave_fd, int report_fd, int error_fd) {
  setsid();
  ioctl(slave_fd, TIOCSCTTY, 0);
  const pid_t program = fork();
  if (program == 0) ExecProgram(options, slave_fd, error_fd);
  setpgid(program, program);
  g_program_group = program;
  signal(SIGHUP, PassOnHangUp);
  close(error_fd);
  WriteReport(report_fd, {Report::kStarted, program});
  for (;;) {
    int status = 0;
    if (waitpid(program, &status, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (WIFSTOPPED(status)) {
      WriteReport(report_fd, {Report::kStopped, status});
    } else if (WIFCONTINUED(status)) {
      WriteReport(report_fd, {Report::kContinued, status});
    } else {
      WriteReport(report_fd, {Report::kEnded, status});
      _exit(0);
    }
  }
}

}  // namespace

PtySession::PtySession(const PtyOptions& options) : columns_(options.columns), rows_(options.rows) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, OnEmulatorOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Assigned rather than listed: libvterm 0.3 has more callbacks than 0.1.
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = OnTermProp;
    return callbacks;
  }();
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  palette_.Attach(screen_, vterm_obtain_state(vterm_));
  for (const auto& [index, colour] : options.palette) palette_.Set(index, colour);
  emulator_answers_ = options.emulator_answers;
  answers_ = options.answers;
  answers_palette_ = options.answers_palette;
  Spawn(options);
}

// Pumping after the kill lets the end report arrive. The shell exits once it has sent that report,
// and waitpid then reaps it. The emulator is freed last because the pumping still feeds it.
PtySession::~PtySession() {
  if (!Ended() && program_pid_ > 0) {
    kill(program_pid_, SIGKILL);
    kill(program_pid_, SIGCONT);
    PumpUntil([this] { return Ended(); }, std::chrono::seconds(5));
  }
  if (shell_pid_ > 0) waitpid(shell_pid_, nullptr, 0);
  // TakeReports and TakePipe set a descriptor to -1 when they close it, so none is closed twice.
  for (int fd : {master_fd_, slave_fd_, reports_fd_, piped_fd_}) {
    if (fd >= 0) close(fd);
  }
  vterm_free(vterm_);
}

void PtySession::Spawn(const PtyOptions& options) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Read before the fork, so these are the modes the program finds.
  tcgetattr(slave_fd_, &initial_modes_);
  int reports[2];
  int piped[2];
  if (pipe2(reports, O_CLOEXEC) != 0 || pipe2(piped, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  shell_pid_ = fork();
  if (shell_pid_ < 0) throw std::runtime_error("fork failed");
  if (shell_pid_ == 0) {
    close(master_fd_);
    close(reports[0]);
    close(piped[0]);
    RunShell(options, slave_fd_, reports[1], piped[1]);
  }
  // While the test held its own copies of the write ends, the pipes would never reach end of file.
  close(reports[1]);
  close(piped[1]);
  reports_fd_ = reports[0];
  piped_fd_ = piped[0];
  // PumpUntil reads the terminal until nothing is left; with a blocking descriptor its last read
  // would hang.
  fcntl(master_fd_, F_SETFL, O_NONBLOCK);
  // The program's pid comes first; nothing else can be done before it.
  PumpUntil([this] { return program_pid_ > 0; }, std::chrono::seconds(10));
  if (program_pid_ <= 0) throw std::runtime_error("the program did not start");
}

bool PtySession::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const Clock::time_point give_up = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
    if (left.count() <= 0) return false;
    // A closed descriptor (-1) is skipped by poll(). A terminal that reads slowly takes its
    // share at every round instead of when output is there.
    std::array<pollfd, 3> fds = {{{read_rate_ ? -1 : master_fd_, POLLIN, 0},
                                  {reports_fd_, POLLIN, 0},
                                  {piped_fd_, POLLIN, 0}}};
    // Short rounds while the program runs, so `done` sees each screen soon after it shows.
    const int wait_ms = static_cast<int>(std::min<long long>(left.count(), 20));
    if (poll(fds.data(), fds.size(), wait_ms) < 0 && errno != EINTR) return false;
    if (read_rate_ || (fds[0].revents & POLLIN)) TakeOutput();
    if (fds[1].revents & (POLLIN | POLLHUP)) TakeReports();
    if (fds[2].revents & (POLLIN | POLLHUP)) TakePipe(piped_fd_, piped_output_);
  }
}

void PtySession::TakeOutput() {
  if (master_fd_ < 0) return;
  std::array<char, 65536> buffer;
  std::size_t room = buffer.size();
  if (read_rate_) {
    // The allowance grows with time, but a pause in pumping saves up no more than a round's.
    const Clock::time_point now = Clock::now();
    const double earned = std::chrono::duration<double>(now - allowance_at_).count() * *read_rate_;
    read_allowance_ = std::min(read_allowance_ + earned, *read_rate_ * 0.05);
    allowance_at_ = now;
    room = std::min(room, static_cast<std::size_t>(read_allowance_));
  }
  ssize_t got;
  while (room > 0 && (got = read(master_fd_, buffer.data(), room)) > 0) {
    vterm_input_write(vterm_, buffer.data(), static_cast<size_t>(got));
    output_.append(buffer.data(), static_cast<std::size_t>(got));
    if (read_rate_) {
      read_allowance_ -= static_cast<double>(got);
      room -= static_cast<std::size_t>(got);
    }
  }
  AnswerQueries();
}

void PtySession::LimitReading(int bytes_per_second) {
  read_rate_ = bytes_per_second;
  read_allowance_ = 0;
  allowance_at_ = Clock::now();
}

bool PtySession::OutputFull() const {
  pollfd room{slave_fd_, POLLOUT, 0};
  return poll(&room, 1, 0) == 0;
}

void PtySession::FillOutput() const {
  // A descriptor of its own: making the program's shared one non-blocking would change its
  // writes too.
  const int fd = open(ptsname(master_fd_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open the terminal to fill it");
  // A write takes nothing when the room left is less than the kernel wants for it, so smaller
  // and smaller writes take the rest. The kernel moves what was written on to the reading side
  // a moment later, which may make room again; so again until nothing more goes in.
  const std::array<char, 4096> nuls{};
  for (bool took = true; took;) {
    took = false;
    for (const std::size_t size : {4096, 256, 16, 1}) {
      while (write(fd, nuls.data(), size) > 0) took = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(fd);
}

void PtySession::HangUp() {
  close(master_fd_);
  master_fd_ = -1;
}

// Takes one report per call, so `done` is checked between a stop and the continue that follows it.
// A short read means the shell has gone. The end time is when the report was read here, slightly
// after the real end.
void PtySession::TakeReports() {
  Report report{};
  const ssize_t got = read(reports_fd_, &report, sizeof report);
  if (got != sizeof report) {
    close(reports_fd_);
    reports_fd_ = -1;
    return;
  }
  switch (report.kind) {
    case Report::kStarted: program_pid_ = report.value; break;
    case Report::kStopped: stopped_ = true; break;
    case Report::kContinued: stopped_ = false; break;
    case Report::kEnded:
      stopped_ = false;
      end_status_ = report.value;
      ended_at_ = Clock::now();
      break;
  }
}

// An interrupted read leaves the pipe open for the next round; end of file or another error closes
// it.
void PtySession::TakePipe(int& fd, std::string& into) {
  std::array<char, 4096> buffer;
  const ssize_t got = read(fd, buffer.data(), buffer.size());
  if (got > 0) {
    into.append(buffer.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    close(fd);
    fd = -1;
  }
}

// The bytes pass through the terminal's line discipline: "\x03" raises SIGINT while ISIG is set
// and is plain input otherwise.
void PtySession::Type(std::string_view bytes) const {
  [[maybe_unused]] const ssize_t ignored = write(master_fd_, bytes.data(), bytes.size());
}

void PtySession::Signal(int signal_number) const { kill(program_pid_, signal_number); }

void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // The emulator changes size before the kernel is told, so the redraw that SIGWINCH prompts meets
  // a screen of the new size.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_fd_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground
}

// Both ends are included, so 37 to 41 gives five cells; a `to` of 0 stands for the last column.
// Only a cell's first code point is taken, without combining marks.
std::string PtySession::RowText(int row, int from, int to) const {
  std::string text;
  for (int column = from; column <= (to == 0 ? columns_ : to); ++column) {
    const VTermScreenCell cell = CellAt(row, column);
    AppendUtf8(cell.chars[0] == 0 ? U' ' : cell.chars[0], text);
  }
  return text;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

// Turns 1-based positions into libvterm's 0-based ones: row 1, column 37 is read at {0, 36}. The
// conversion lets callers use the rgb fields whether the colour was indexed or direct.
VTermScreenCell PtySession::CellAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, {row - 1, column - 1}, &cell);
  vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
  vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
  return cell;
}

// Each cell adds its character, three foreground bytes unless blank, and three background bytes: 4
// bytes for a blank, 7 for an ASCII letter.
std::string PtySession::Snapshot() const {
  std::string snapshot;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      const VTermScreenCell cell = CellAt(row, column);
      // A blank looks the same whether it was erased or written as a space, and its foreground
      // cannot be seen: a full redraw may set both differently from the updates that drew the
      // same picture.
      const auto append = [&snapshot](const VTermColor& colour) {
        snapshot += static_cast<char>(colour.rgb.red);
        snapshot += static_cast<char>(colour.rgb.green);
        snapshot += static_cast<char>(colour.rgb.blue);
      };
      const bool blank = cell.chars[0] == 0 || cell.chars[0] == ' ';
      AppendUtf8(blank ? ' ' : cell.chars[0], snapshot);
      if (!blank) append(cell.fg);
      append(cell.bg);
    }
  }
  return snapshot;
}

// Reads the cells directly, with 0-based positions, because CellAt's conversion to RGB drops the
// default-background mark.
int PtySession::CellsInDefaultBackground() const {
  int count = 0;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, {row, column}, &cell);
      if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) ++count;
    }
  }
  return count;
}

// Text drawn black on black counts as black, and a blank's foreground is ignored because it cannot
// be seen.
bool PtySession::LooksBlack() const {
  const auto is_black = [](const VTermColor& colour) {
    return colour.rgb.red == 0 && colour.rgb.green == 0 && colour.rgb.blue == 0;
  };
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      const VTermScreenCell cell = CellAt(row, column);
      const bool blank = cell.chars[0] == 0 || cell.chars[0] == U' ';
      if (!is_black(cell.bg) || (!blank && !is_black(cell.fg))) return false;
    }
  }
  return true;
}

termios PtySession::CurrentModes() const {
  termios modes{};
  tcgetattr(slave_fd_, &modes);
  return modes;
}

// Empty while the program runs and also when a signal ended it; EndingSignal has the value in that
// second case.
std::optional<int> PtySession::ExitCode() const {
  if (!end_status_ || !WIFEXITED(*end_status_)) return std::nullopt;
  return WEXITSTATUS(*end_status_);
}

std::optional<int> PtySession::EndingSignal() const {
  if (!end_status_ || !WIFSIGNALED(*end_status_)) return std::nullopt;
  return WTERMSIG(*end_status_);
}

int PtySession::OnTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto& session = *static_cast<PtySession*>(self);
  if (prop == VTERM_PROP_ALTSCREEN) session.alternate_screen_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORVISIBLE) session.cursor_visible_ = value->boolean != 0;
  return 1;
}

void PtySession::OnEmulatorOutput(const char* bytes, size_t length, void* self) {
  // The emulator's answers to the program's queries go back to the program, as a terminal's do.
  auto& session = *static_cast<PtySession*>(self);
  if (session.emulator_answers_) session.Type(std::string_view(bytes, length));
}

std::optional<std::string> PtySession::PaletteAnswer(std::string_view text,
                                                     std::size_t& length) const {
  length = 0;
  constexpr std::string_view kStart = "\x1b]4;";
  if (text.size() < kStart.size()) {
    if (kStart.substr(0, text.size()) == text) return std::nullopt;  // maybe cut
    length = 1;
    return std::nullopt;
  }
  length = 1;
  if (text.substr(0, kStart.size()) != kStart) return std::nullopt;
  std::size_t at = kStart.size();
  int index = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    index = index * 10 + (text[at++] - '0');
  const std::string_view rest = text.substr(at);
  for (const std::string_view end : {std::string_view(";?\a"), std::string_view(";?\x1b\\")}) {
    if (rest.substr(0, end.size()) == end && index < 256) {
      length = at + end.size();
      const std::uint32_t colour = palette_.Colour(index);
      char answer[64];
      std::snprintf(answer, sizeof answer, "\x1b]4;%d;rgb:%02x%02x/%02x%02x/%02x%02x", index,
                    colour >> 16, colour >> 16, (colour >> 8) & 0xFF, (colour >> 8) & 0xFF,
                    colour & 0xFF, colour & 0xFF);
      return std::string(answer) + std::string(end.substr(2));  // ended as the query was
    }
    if (end.substr(0, rest.size()) == rest) length = 0;  // maybe cut
  }
  return std::nullopt;
}

void PtySession::AnswerQueries() {
  for (;;) {
    const std::size_t at = output_.find('\x1b', answered_up_to_);
    if (at == std::string::npos) {
      answered_up_to_ = output_.size();
      return;
    }
    const std::string_view text = std::string_view(output_).substr(at);
    bool cut = false;
    bool answered = false;
    for (const auto& [query, answer] : answers_) {
      if (text.substr(0, query.size()) == query) {
        Type(answer);
        answered_up_to_ = at + query.size();
        answered = true;
        break;
      }
      cut = cut || query.substr(0, text.size()) == text;
    }
    if (answered) continue;
    if (answers_palette_) {
      std::size_t length = 0;
      if (const std::optional<std::string> answer = PaletteAnswer(text, length)) {
        Type(*answer);
        answered_up_to_ = at + length;
        continue;
      }
      cut = cut || length == 0;
    }
    if (cut) {
      answered_up_to_ = at;  // the rest of the query comes with the next read
      return;
    }
    answered_up_to_ = at + 1;
  }
}

std::uint32_t PtySession::ForegroundAt(int row, int column) const {
  const VTermColor colour = CellAt(row, column).fg;
  return static_cast<std::uint32_t>(colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue);
}

std::uint32_t PtySession::BackgroundAt(int row, int column) const {
  const VTermColor colour = CellAt(row, column).bg;
  return static_cast<std::uint32_t>(colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue);
}

// The control characters count too: they include VMIN and VTIME, which programs often change along
// with raw mode.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

}  // namespace ansicomic::testing
