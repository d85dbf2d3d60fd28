// The whole show in the window back end, in real time, with space pressed at once at each pause
// prompt and at the final picture (tests/prompt_answerer.h). Run it under a virtual X server to
// see the window keep time where OpenGL is software:
//
//   xvfb-run -a -s '-screen 0 1024x768x24' build/bench/ansicomic_bench_window_timing
//
// It reports when the first pause prompt came against its time on the show's timeline, how
// closely the show's wall time follows the sum of its delays plus the time spent waiting for
// keys (ideal: 1), and the process's CPU time against the wall time (SDL's threads included).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/console.h"
#include "platform/window/window_platform.h"
#include "show/script.h"
#include "tests/prompt_answerer.h"
#include "tests/show_timeline.h"
#include "video/dac.h"

namespace {

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}
double Seconds(timeval time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

int main() {
  using namespace ansicomic;
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  const std::unique_ptr<WindowPlatform> window = WindowPlatform::Open(error);
  if (!window) {
    std::fprintf(stderr, "ansicomic_bench_window_timing: %s\n", error.c_str());
    return 1;
  }
  testing::PromptAnswerer answerer(*window);
  const int code = PlayShow(answerer, BlankDisplay());
  const double wall = Seconds(std::chrono::steady_clock::now() - start);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (code != 0 || answerer.pauses().empty()) {
    std::fprintf(stderr, "the show did not run to its end (exit code %d)\n", code);
    return 1;
  }
  const double delays = Seconds(DelaySum());
  const double key_waits = Seconds(answerer.key_waits());
  const double first_pause = Seconds(answerer.pauses()[0]);
  const double first_pause_due =
      static_cast<double>(testing::ExpectedTimeline().key_waits_ms[0]) / 1000.0;
  const double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  std::printf("Window timing: the whole show in the window back end\n");
  std::printf("  pause prompts answered          %zu\n", answerer.pauses().size());
  std::printf("  first pause prompt              %.3f s (due at %.3f s: %+.3f s)\n", first_pause,
              first_pause_due, first_pause - first_pause_due);
  std::printf("  wall time                       %.3f s\n", wall);
  std::printf("  sum of delays                   %.3f s\n", delays);
  std::printf("  waiting for keys                %.3f s\n", key_waits);
  std::printf("  wall / (delays + key waits)     %.5f\n", wall / (delays + key_waits));
  std::printf("  CPU time                        %.3f s (user %.3f, system %.3f)\n", cpu,
              Seconds(usage.ru_utime), Seconds(usage.ru_stime));
  std::printf("  CPU / wall                      %.1f %%\n", 100 * cpu / wall);
  return 0;
}
