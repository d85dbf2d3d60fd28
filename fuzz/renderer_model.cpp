/*
 * Forwards the renderer target's checks unchanged to their namesakes in testing, so the target
 * needs no include of terminal_model.h.
 */
#include "renderer_model.h"

#include "terminal_model.h"

namespace ansicomic::fuzzing {

std::string Differences(const testing::VtermTerminal& terminal, const Frame& frame,
                        const RenderOptions& options) {
  return testing::Differences(terminal, frame, options);
}

bool LookAlike(const Frame& a, const RenderOptions& options_a, const Frame& b,
               const RenderOptions& options_b) {
  return testing::LookAlike(a, options_a, b, options_b);
}

bool ErasesCharactersOrLines(std::string_view bytes) {
  // Without the testing:: qualifier this would call itself and never return.
  return testing::ErasesCharactersOrLines(bytes);
}

}  // namespace ansicomic::fuzzing
