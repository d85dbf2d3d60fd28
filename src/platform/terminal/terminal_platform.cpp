#include "platform/terminal/terminal_platform.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/terminal/signals.h"
#include "platform/terminal/size_notice.h"
#include "platform/terminal/terminal_io.h"
#include "platform/terminal/terminal_modes.h"
#include "vga/colour.h"

namespace ansicomic {

// Hands decoded keys to the console's sink and counts them, so WaitForInput knows when to return.
class TerminalPlatform::KeyDelivery final : public KeyEventSink {
 public:
  KeyDelivery(TerminalPlatform& platform, InputSink& input) : platform_(platform), input_(input) {}

  void OnInput(InputEvent event) override {
    Deliver(event, input_);
    if (event.kind == InputEvent::Kind::kBreak) platform_.BreakRequested();
    ++platform_.inputs_delivered_;
  }
  void OnSuspend() override { platform_.suspend_requested_ = true; }

 private:
  TerminalPlatform& platform_;
  InputSink& input_;
};

namespace {

timespec ToTimespec(std::chrono::nanoseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

}  // namespace

TerminalPlatform::TerminalPlatform(int input_fd, int output_fd, const RenderOptions& render,
                                   const KeyDecoder& decoder)
    : input_fd_(input_fd), output_fd_(output_fd), options_(render), decoder_(decoder) {
  UpdateSize();
}

bool TerminalPlatform::WaitForRoom() {
  // Keys typed at the notice are not for the show; only a break request counts.
  class BreakOnly final : public InputSink {
   public:
    void PushKey(std::uint8_t) override {}
    void PushExtendedKey(std::uint8_t) override {}
    void RequestBreak() override { requested = true; }
    bool requested = false;
  } input;
  Draw();
  while (too_small_ && !input.requested) WaitOnce(Clock::time_point::max(), input);
  clock_.Restart();
  stall_ = OutputStall{};  // its times were on the clock just restarted
  refresh_.Reset();
  return !input.requested;
}

void TerminalPlatform::Present(const Frame& frame) {
  frame_ = frame;
  has_frame_ = true;
  frame_blinks_ = AnyCellBlinks(frame);
  RequestDraw();
}

void TerminalPlatform::DrawPending() {
  if (refresh_.Pending() && !Behind()) Draw();
}

PlatformTime TerminalPlatform::Now() { return Elapsed(); }

PlatformTime TerminalPlatform::Elapsed() {
  const PlatformTime running = RunningTime();
  return running - stall_.HeldUp(running);
}

PlatformTime TerminalPlatform::RunningTime() { return clock_.Now(); }

TerminalPlatform::Clock::time_point TerminalPlatform::ClockTimeOf(PlatformTime time) {
  // As things stand: a stall of the output that goes on moves the time later still.
  return clock_.TimeOf(time + stall_.HeldUp(RunningTime()));
}

void TerminalPlatform::WaitUntil(PlatformTime deadline, InputSink& input) {
  // At least one look at the input, even when the deadline has passed; the time of the deadline
  // moves when the program is stopped meanwhile, so it is recomputed each round.
  do {
    WaitOnce(ClockTimeOf(deadline), input);
  } while (Clock::now() < ClockTimeOf(deadline));
}

void TerminalPlatform::WaitForInput(InputSink& input) {
  const long long before = inputs_delivered_;
  while (inputs_delivered_ == before) WaitOnce(Clock::time_point::max(), input);
}

void TerminalPlatform::PollInput(InputSink& input) { WaitOnce(Clock::now(), input); }

void TerminalPlatform::Tone(std::uint16_t) { Beep(); }  // a terminal has only its bell

void TerminalPlatform::Beep() {
  // After the drawing that waits, if any: a bell inside it could end a control string early.
  if (!Behind()) {
    out_.Clear();
    written_ = 0;
  }
  out_.Append('\a');
  WriteWaiting();
}

TerminalPlatform::Clock::time_point TerminalPlatform::EarliestWake(Clock::time_point wake_at) {
  if (decoder_.Pending()) wake_at = std::min(wake_at, last_byte_at_ + KeyDecoder::kSequenceTimeout);
  // Behind, the next drawing waits for room instead, which the wait watches for.
  if (refresh_.Pending() && !Behind()) wake_at = std::min(wake_at, ClockTimeOf(refresh_.Due()));
  if (frame_blinks_ && has_frame_ && !too_small_) {
    const long long now_us = Elapsed().count();
    const PlatformTime next_phase{NextPhaseStartUs(now_us, kBlinkHalfPeriodUs)};
    wake_at = std::min(wake_at, ClockTimeOf(next_phase));
  }
  return wake_at;
}

void TerminalPlatform::WaitOnce(Clock::time_point wake_at, InputSink& input) {
  // Never asleep for long, so that a stop from outside, seen only when it ends, is known to have
  // begun within one short sleep (see stop_estimate.h).
  const Clock::time_point earliest = EarliestWake(wake_at);
  const Clock::time_point sleep_began = Clock::now();
  const Clock::time_point wake = std::min(earliest, sleep_began + kLongestSleep);
  // poll() skips a descriptor of -1: the output is only watched while a drawing waits.
  std::array<pollfd, 3> fds = {{{input_fd_, POLLIN, 0},
                                {SignalWakeFd(), POLLIN, 0},
                                {Behind() ? output_fd_ : -1, POLLOUT, 0}}};
  const timespec timeout = ToTimespec(std::max(Clock::duration{0}, wake - sleep_began));
  const int polled = ppoll(fds.data(), fds.size(), &timeout, nullptr);
  const int poll_error = errno;
  clock_.Woke(sleep_began, wake);
  if (polled < 0 && poll_error != EINTR) throw TerminalLost{poll_error};
  // A signal that interrupted the sleep has been noted by its handler already.
  const bool interrupted = polled < 0;
  if (interrupted || (fds[1].revents & POLLIN)) ActOnSignals(TakeSignalEvents(), input);
  if (interrupted) {
    // Nothing is known of standard input; the next round looks.
  } else if (fds[0].revents & POLLIN) {
    ReadKeys(input);
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    throw TerminalLost{fds[0].revents & POLLNVAL ? EBADF : 0};
  }
  // The write tells whether the terminal has room or has gone.
  if (!interrupted && fds[2].revents != 0) WriteWaiting();
  if (decoder_.Pending() && Clock::now() >= last_byte_at_ + KeyDecoder::kSequenceTimeout) {
    KeyDelivery delivery(*this, input);
    decoder_.Timeout(delivery);
  }
  if (suspend_requested_) Suspend();
  if (frame_blinks_ && BlinkPhaseOn(Now().count()) != blink_phase_on_) RequestDraw();
  if (!Behind() && refresh_.TakeDue(Elapsed())) Draw();
}

void TerminalPlatform::ReadKeys(InputSink& input) {
  std::array<std::uint8_t, 256> buffer;
  const auto bytes = ReadAvailable(input_fd_, buffer);
  if (bytes.empty()) return;
  last_byte_at_ = Clock::now();
  KeyDelivery delivery(*this, input);
  decoder_.Feed(bytes, delivery);
}

void TerminalPlatform::ActOnSignals(std::uint8_t events, InputSink& input) {
  if (events & kSignalInterrupt) {
    input.RequestBreak();
    BreakRequested();
    ++inputs_delivered_;
  }
  if (events & kSignalSuspend) suspend_requested_ = true;
  if (events & kSignalContinue) {
    Resume();  // after a stop we did not see begin (SIGSTOP); its time is already taken in
  } else if (events & kSignalResize) {
    UpdateSize();
    RequestDraw();
  }
}

void TerminalPlatform::BreakRequested() { stall_.Release(RunningTime()); }

void TerminalPlatform::Suspend() {
  suspend_requested_ = false;
  // What waits to be written belongs to a picture that the shell's screen replaces; the whole
  // picture is drawn again on the way back.
  out_.Clear();
  written_ = 0;
  stall_.Ended(RunningTime());
  LeaveTerminalModes();
  const Clock::time_point stopped_at = Clock::now();
  StopProcess();
  ForgetSignalEvents(kSignalContinue | kSignalSuspend);
  clock_.StoppedSince(stopped_at);
  Resume();
}

void TerminalPlatform::Resume() {
  // The shell had the terminal meanwhile: modes, size and screen may all have changed.
  if (!EnterTerminalModes()) throw TerminalLost{errno};
  UpdateSize();
  RequestDraw();
}

void TerminalPlatform::UpdateSize() {
  const TerminalSize size = QueryTerminalSize(output_fd_);
  options_.terminal_columns = size.columns;
  options_.terminal_rows = size.rows;
  too_small_ = size.columns < kScreenColumns || size.rows < kScreenRows;
  renderer_.Invalidate();
  notice_shown_ = false;
}

void TerminalPlatform::RequestDraw() { refresh_.Changed(Elapsed()); }

void TerminalPlatform::Draw() {
  const PlatformTime now = Elapsed();
  refresh_.Drawn(now);
  out_.Clear();
  written_ = 0;
  if (too_small_) {
    if (notice_shown_) return;
    RenderSizeNotice(options_.terminal_columns, options_.terminal_rows, options_, out_);
    notice_shown_ = true;
  } else if (has_frame_) {
    blink_phase_on_ = BlinkPhaseOn(now.count());
    options_.blink_phase_on = blink_phase_on_;
    renderer_.Render(frame_, options_, out_);
  }
  WriteWaiting();
}

void TerminalPlatform::WriteWaiting() {
  if (!Behind()) return;
  const std::size_t taken = WriteWhatFits(output_fd_, out_.View().substr(written_));
  written_ += taken;
  const PlatformTime running = RunningTime();
  if (taken > 0) stall_.Ended(running);
  if (Behind()) stall_.Blocked(running);
}

}  // namespace ansicomic
