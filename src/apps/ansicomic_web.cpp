// ansicomic for the web: the show in a page (platform/web/site/), compiled to WebAssembly. The
// page starts it when it loads, is told the story as text as it plays (WebStory), and is told
// when it ends, with the exit code (0, or 255 after Ctrl-C) and the timing figures that the
// page's tests check.
#include <emscripten.h>

#include "console/console.h"
#include "platform/web/web_platform.h"
#include "platform/web/web_story.h"
#include "show/script.h"
#include "video/dac.h"

namespace {

// clang-format off
EM_JS(void, PageStarted, (), { Module.ansicomic.started(); });
EM_JS(void, PageEnded, (int exit_code, double length_ms, double delay_sum_ms, double key_waits_ms), {
  Module.ansicomic.ended(exit_code, length_ms, delay_sum_ms, key_waits_ms);
});
// clang-format on

double Milliseconds(ansicomic::PlatformTime time) {
  return static_cast<double>(time.count()) / 1000.0;
}

}  // namespace

int main() {
  using namespace ansicomic;
  WebPlatform platform;
  WebStory story;
  PageStarted();
  const int exit_code = PlayShowWithStory(platform, BlankDisplay(), story);
  PageEnded(exit_code, Milliseconds(platform.Now()), Milliseconds(DelaySum()),
            Milliseconds(platform.KeyWaits()));
  return exit_code;
}
