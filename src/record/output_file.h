// Files that appear whole or not at all: the bytes go to a temporary file in the same folder,
// which is renamed over the target once complete, so a reader never sees half a recording and a
// failure leaves nothing behind. A link is followed; a device or a pipe is written in place.
#pragma once

#include <string>
#include <string_view>

namespace ansicomic {

// Writes `bytes` to `path`. Returns an empty string on success, else why it failed (the
// system's message), having removed the temporary file.
std::string WriteFileWhole(const std::string& path, std::string_view bytes);

}  // namespace ansicomic
