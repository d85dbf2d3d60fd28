// The one write-until-done loop: every byte written through partial writes, interruptions by
// signals and a descriptor that someone made non-blocking. It allocates nothing and calls only
// write() and poll(), so a signal handler may use it too.
#pragma once

#include <string_view>

namespace ansicomic {

// Writes all of `bytes` to `fd`. Returns 0 once everything is written, else the errno of the
// write that failed (a write that takes nothing counts as EIO).
int WriteUntilDone(int fd, std::string_view bytes);

}  // namespace ansicomic
