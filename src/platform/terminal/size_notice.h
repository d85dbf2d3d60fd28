// What the terminal shows instead of the picture while its window is smaller than the 80x25
// screen: a cleared window with a few centred lines asking for more room. The show goes on in
// time meanwhile; the picture comes back when the window is large enough.
#pragma once

#include "platform/terminal/output_buffer.h"

namespace ansicomic {

// Appends the notice for a window of `columns` x `rows` cells, as one synchronized update.
void RenderSizeNotice(int columns, int rows, OutputBuffer& out);

}  // namespace ansicomic
