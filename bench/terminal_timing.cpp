// The whole show in an 80x25 pseudo-terminal, in real time, with a viewer pressing space at each
// pause prompt and at the final picture (tests/e2e/show_viewer.h). It reports how closely the
// show's wall time follows the sum of its delays plus the time spent waiting for keys (ideal: 1),
// and its CPU time against its wall time (ideal: near 0, as the platform sleeps between frames).
//
//   ansicomic_bench_terminal_timing [--palette256]
//
// The program runs itself in the pseudo-terminal as `--play REPORT`: the same terminal app and
// show as ansicomic, with the platform wrapped to time the waits for keys; the console sums the
// delays (DelaySum).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/shared/forwarding_platform.h"
#include "platform/terminal/terminal_app.h"
#include "show/script.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/show_viewer.h"

namespace {

using namespace ansicomic;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }
double Seconds(timeval time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Passes everything on, timing the waits for keys.
class KeyWaitTimer final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

  void WaitForInput(InputSink& input) override {
    const Clock::time_point start = Clock::now();
    ForwardingPlatform::WaitForInput(input);
    key_waits_ += Clock::now() - start;
  }

  Clock::duration key_waits() const { return key_waits_; }

 private:
  Clock::duration key_waits_{0};
};

int Play(const char* report_path) {
  const Clock::time_point start = Clock::now();
  PlatformTime delays{0};
  Clock::duration key_waits{0};
  const int code = RunInTerminal([&](Platform& platform, const Frame& display) {
    KeyWaitTimer timer(platform);
    const int show_code = PlayShow(timer, display);
    delays = DelaySum();
    key_waits = timer.key_waits();
    return show_code;
  });
  const Clock::duration wall = Clock::now() - start;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::ofstream report(report_path);
  report << code << ' ' << Seconds(wall) << ' ' << Seconds(delays) << ' ' << Seconds(key_waits)
         << ' ' << Seconds(usage.ru_utime) << ' ' << Seconds(usage.ru_stime) << '\n';
  return code;
}

int Drive(bool palette256) {
  char report_path[] = "/tmp/ansicomic-timing-XXXXXX";
  const int fd = mkstemp(report_path);
  if (fd < 0) return 1;
  close(fd);

  testing::PtyOptions options;
  options.argv = {"/proc/self/exe", "--play", report_path};
  options.environment = {
      {"TERM", "xterm-256color"},
      {"COLORTERM", palette256 ? std::nullopt : std::optional<std::string>("truecolor")}};
  int pauses = 0;
  {
    testing::PtySession session(options);
    pauses = WatchShow(session, std::chrono::seconds(600));
    session.PumpUntil([&] { return session.Ended(); }, std::chrono::seconds(10));
  }
  std::ifstream report(report_path);
  int code = -1;
  double wall = 0, delays = 0, key_waits = 0, user = 0, system = 0;
  report >> code >> wall >> delays >> key_waits >> user >> system;
  std::remove(report_path);
  if (!report || code != 0) {
    std::fprintf(stderr, "the show did not run to its end (exit code %d)\n", code);
    return 1;
  }
  const double ideal = delays + key_waits;
  std::printf("Terminal timing: the whole show in an 80x25 pseudo-terminal, %s colour\n",
              palette256 ? "256" : "24-bit");
  std::printf("  pause prompts answered          %d\n", pauses);
  std::printf("  wall time                       %.3f s\n", wall);
  std::printf("  sum of delays                   %.3f s\n", delays);
  std::printf("  waiting for keys                %.3f s\n", key_waits);
  std::printf("  wall / (delays + key waits)     %.5f\n", wall / ideal);
  std::printf("  CPU time                        %.3f s (user %.3f, system %.3f)\n", user + system,
              user, system);
  std::printf("  CPU / wall                      %.3f %%\n", 100 * (user + system) / wall);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--play" && argc == 3) return Play(argv[2]);
  if (argc == 1 || (argc == 2 && first == "--palette256")) return Drive(argc == 2);
  std::fprintf(stderr, "usage: ansicomic_bench_terminal_timing [--palette256]\n");
  return 2;
}
