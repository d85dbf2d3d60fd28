/*
 * Runs one round of questions: writes the batch, then alternates between polling the input and
 * feeding what arrives to the caller's decoder. The decoder calls back a sink, which files replies
 * in the caller's answers and remembers a break. The round ends at the closing reply, a break or
 * the deadline, whichever the loop sees first. Decoder and answers belong to the caller, so their
 * state outlives the round.
 */
#include "platform/terminal/terminal_query.h"

#include <poll.h>

#include <array>
#include <cerrno>

#include "files/write_all.h"
#include "platform/terminal/terminal_io.h"

namespace ansicomic {

namespace {

// Takes the answers and notes a break; other keys are dropped.
class AnswerSink final : public KeyEventSink {
 public:
  explicit AnswerSink(TerminalAnswers& answers) : answers_(answers) {}

  void OnInput(InputEvent input) override {
    if (input.kind == InputEvent::Kind::kBreak) break_requested = true;
  }
  void OnReply(const TerminalReply& reply) override { TakeReply(reply, answers_); }

  bool break_requested = false;

 private:
  TerminalAnswers& answers_;
};

// Splits off the whole seconds so that the nanosecond field stays below a second, as ppoll()
// demands: 1.5 s becomes 1 and 500000000. The duration must not be negative; the caller checks the
// deadline first.
timespec ToTimespec(std::chrono::nanoseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

}  // namespace

std::string PaletteQueries() {
  std::string queries;
  for (int index = 0; index < kAskedPaletteEntries; ++index)
    queries += "\x1b]4;" + std::to_string(index) + ";?\a";
  return queries + "\x1b[c";
}

AskOutcome AskTerminal(int input_fd, int output_fd, std::string_view queries,
                       std::chrono::steady_clock::time_point deadline, KeyDecoder& decoder,
                       TerminalAnswers& answers) {
  using Clock = std::chrono::steady_clock;
  AnswerSink sink(answers);
  // The count may already include replies from earlier rounds, so only a rise above this value
  // ends the wait.
  const int replies_before = answers.primary_replies;
  if (const int error = WriteUntilDone(output_fd, queries); error != 0) throw TerminalLost{error};
  while (answers.primary_replies == replies_before && !sink.break_requested) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    pollfd input{input_fd, POLLIN, 0};
    // Worked out afresh on each pass, so neither signals nor partial input stretch the wait past
    // the deadline. When ppoll() times out, no event bits are set and the next pass leaves the
    // loop.
    const timespec timeout = ToTimespec(deadline - now);
    const int polled = ppoll(&input, 1, &timeout, nullptr);
    if (polled < 0 && errno == EINTR) continue;  // the handler has noted the signal
    if (polled < 0) throw TerminalLost{errno};
    // Input is tested before hang-up, so bytes that arrive together with a hang-up are still
    // decoded.
    if (input.revents & POLLIN) {
      std::array<std::uint8_t, 512> buffer;
      decoder.Feed(ReadAvailable(input_fd, buffer), sink);
    } else if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      throw TerminalLost{};
    }
  }
  return {answers.primary_replies > replies_before, sink.break_requested};
}

}  // namespace ansicomic
