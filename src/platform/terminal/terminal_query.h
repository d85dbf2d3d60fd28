// The questions asked of the terminal at start, before the show's screen, and the wait for
// their answers (terminal_identity.h says what they tell).
//
// The wait is short and happens once: at most kAnswerWait for every round together. Each round
// ends with DA1, which every terminal answers after the others (terminals answer in order), so
// a terminal that answers costs only its round trips; one that answers nothing costs the whole
// wait, once. Answers that come later are swallowed by the key decoder, as every reply is.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_identity.h"

namespace ansicomic {

// XTVERSION, DA2, and DA1 last.
inline constexpr std::string_view kIdentifyQueries = "\x1b[>0q\x1b[>c\x1b[c";

// OSC 4 ; n ; ? for the entries that palette mode sets, then DA1. Each ends with BEL: a query
// ended by ST gets its answer from rxvt-unicode ended by ESC alone.
std::string PaletteQueries();

inline constexpr std::chrono::milliseconds kAnswerWait{100};

struct AskOutcome {
  bool answered = false;         // the DA1 answer of this round came
  bool break_requested = false;  // Ctrl-C was typed meanwhile
};

// Writes `queries`, which end with DA1, to `output_fd`, and reads `input_fd` until the DA1
// answer of this round has come or `deadline` has passed, taking the answers into `answers`
// through `decoder`, which keeps what a deadline cut short for the platform. Keys typed
// meanwhile are not for the show, except Ctrl-C. Signals stay noted for the platform. Throws
// TerminalLost when the terminal goes away.
AskOutcome AskTerminal(int input_fd, int output_fd, std::string_view queries,
                       std::chrono::steady_clock::time_point deadline, KeyDecoder& decoder,
                       TerminalAnswers& answers);

}  // namespace ansicomic
