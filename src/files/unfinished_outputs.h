// What the outputs of this process have made and not yet put in place or removed: their
// temporary files and the folders made for them. A failure removes them (OutputSet), and so,
// once asked for, do SIGINT, SIGTERM and SIGHUP.
#pragma once

#include <mutex>
#include <string>

namespace ansicomic {

// From this call on, SIGINT, SIGTERM and SIGHUP remove every temporary file and every folder
// that an OutputSet of the process has made and not yet put in place or removed, as a failure
// does; write `farewell` to standard error (what clears a progress bar's line, say); and end the
// process by that same signal, as if nothing had caught it, so that the shell sees how it ended.
// A signal that was ignored at the call stays ignored. Call it before any other thread starts:
// the signals are blocked in every thread but one that this starts to wait for them.
void RemoveUnfinishedOutputsOnSignals(std::string farewell);

// The list, for OutputSet. Hold() it around each step that makes, renames or removes a file
// or a folder of it, and around listing that, so that a signal never sees half of a step: a
// file made but not listed, or a set's renames half done.
namespace unfinished_outputs {

std::unique_lock<std::recursive_mutex> Hold();
void AddFile(const std::string& path);
void AddFolder(const std::string& path);
void Forget(const std::string& path);

}  // namespace unfinished_outputs

}  // namespace ansicomic
