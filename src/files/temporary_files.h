// The temporary files that outputs are written to before they are renamed into place, named
// ".NAME.ansicomic-PID-XXXXXX" beside their destination: a name of their own, never a fixed one,
// that says whose they are. While its writer has it open, each is locked (flock), so that a
// process in another PID namespace, or on another machine sharing the folder, which cannot see
// the writer's process id, still sees that the file is in use.
#pragma once

#include <string>

namespace ansicomic {

// Makes and opens (read-write, close-on-exec, locked) a new temporary file for `name` in
// `folder`, and puts its path into `path`. Returns the descriptor, or -1 with errno set.
int OpenTemporaryIn(const std::string& folder, const std::string& name, std::string& path);

// Removes from `folder` the temporary files of this naming that no process is writing any more:
// what a run stopped by SIGKILL, a crash or a power cut left behind. Only a plain file of the
// caller's own user whose process is gone and whose lock is free goes; anything else stays,
// and a folder that cannot be read is left alone.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace ansicomic
