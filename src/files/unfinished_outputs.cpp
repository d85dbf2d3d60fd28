#include "files/unfinished_outputs.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "files/write_all.h"

namespace ansicomic {

namespace {

struct Unfinished {
  std::recursive_mutex mutex;
  std::vector<std::pair<std::string, bool>> paths;  // in the order made; true for a folder
};

// Never destroyed: a signal may come while the program exits.
Unfinished& List() {
  static auto* list = new Unfinished;
  return *list;
}

// The files first, the folders after them, each folder before the one it was made in.
void RemoveAll() {
  for (const auto& [path, folder] : List().paths)
    if (!folder) ::unlink(path.c_str());
  // NOLINTNEXTLINE(modernize-loop-convert)
  for (auto entry = List().paths.rbegin(); entry != List().paths.rend(); ++entry)
    if (entry->second) ::rmdir(entry->first.c_str());
  List().paths.clear();
}

[[noreturn]] void EndBy(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached: the signal's standard action ends the process
}

}  // namespace

namespace unfinished_outputs {

std::unique_lock<std::recursive_mutex> Hold() {
  return std::unique_lock<std::recursive_mutex>(List().mutex);
}

void AddFile(const std::string& path) {
  const auto held = Hold();
  List().paths.emplace_back(path, false);
}

void AddFolder(const std::string& path) {
  const auto held = Hold();
  List().paths.emplace_back(path, true);
}

void Forget(const std::string& path) {
  const auto held = Hold();
  auto& paths = List().paths;
  const auto found = std::find_if(paths.rbegin(), paths.rend(),
                                  [&](const auto& entry) { return entry.first == path; });
  if (found != paths.rend()) paths.erase(std::next(found).base());
}

}  // namespace unfinished_outputs

void RemoveUnfinishedOutputsOnSignals(std::string farewell) {
  sigset_t signals;
  sigemptyset(&signals);
  bool any = false;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&signals, signal);
    any = true;
  }
  if (!any || ::pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  // A thread that waits takes the signals as ordinary events, so it may lock, allocate and
  // remove files as any code may, which a signal handler could not.
  std::thread([signals, farewell = std::move(farewell)] {
    int signal = 0;
    while (::sigwait(&signals, &signal) != 0) {
    }
    // Held until the end: nothing new is made, nothing renamed, while the process ends.
    const auto held = unfinished_outputs::Hold();
    RemoveAll();
    WriteUntilDone(STDERR_FILENO, farewell);
    EndBy(signal);
  }).detach();
}

}  // namespace ansicomic
