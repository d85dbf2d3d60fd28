// Leaves an MP4's subtitle tracks off until a viewer turns them on. A player shows a track whose
// header (tkhd) says "enabled", and FFmpeg's muxer enables the first track of every kind,
// subtitles too, whatever the stream's disposition says; so once the file is written, this
// clears that flag in the header of every track whose handler is subtitles ("sbtl") or text.
#pragma once

#include <string>

namespace ansicomic {

// Returns an empty string, or what is wrong: the file could not be read or written, or is no
// MP4 with a movie box whose boxes hold together.
std::string TurnOffSubtitleTracks(const std::string& path);

}  // namespace ansicomic
