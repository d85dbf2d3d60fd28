// What the terminal shows instead of the picture while its window is smaller than the 80x25
// screen: the window cleared to black with a few centred lines in light grey, asking for more
// room, in the show's own colours, whatever the terminal's own are. The show goes on in time
// meanwhile; the picture comes back when the window is large enough.
#pragma once

#include "platform/terminal/output_buffer.h"
#include "platform/terminal/renderer.h"

namespace ansicomic {

// Appends the notice for a window of `columns` x `rows` cells, as one synchronized update, in
// the colour mode of `options` (in palette mode, whose entries a fade may have left dark, the
// 256 colours), painting every cell where the terminal does not erase in colour.
void RenderSizeNotice(int columns, int rows, const RenderOptions& options, OutputBuffer& out);

}  // namespace ansicomic
