// The renderer target's judge: the tests' model of what a terminal must show for a frame
// (tests/terminal_model.h), built without the fuzzer's coverage counters, so that what the
// fuzzer explores, and is slowed by, is the renderer and not the model.
#pragma once

#include <string>
#include <string_view>

#include "platform/frame.h"
#include "platform/terminal/renderer.h"

namespace ansicomic::testing {
class VtermTerminal;
}

namespace ansicomic::fuzzing {

// Where the terminal differs from the frame, or "" where it shows it.
std::string Differences(const testing::VtermTerminal& terminal, const Frame& frame,
                        const RenderOptions& options);

// Whether two frames, each with its options, look the same on the terminal.
bool LookAlike(const Frame& a, const RenderOptions& options_a, const Frame& b,
               const RenderOptions& options_b);

// Whether the bytes erase characters (ECH) or a line (EL).
bool ErasesCharactersOrLines(std::string_view bytes);

}  // namespace ansicomic::fuzzing
