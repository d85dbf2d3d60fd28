// The window back end on a virtual X server (ctest runs this under xvfb-run). The platform shows
// a colourful frame exactly as the rasteriser draws it and takes a close from the window manager
// as a break request; the real ansicomic-window opens a 4:3 window that fits the screen, shows
// the logo page as the rasteriser draws it, and ends with exit code 255 when closed. Pictures
// are read back from the renderer through the screenshot hook.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pixels/rasteriser.h"
#include "platform/memory/memory_platform.h"
#include "platform/window/window_platform.h"
#include "show/script.h"
#include "video/colour.h"
#include "video/dac.h"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ansicomic {
namespace {

using std::chrono::milliseconds;

// The logo page is steady from the end of its fade-in (about 3.1 s) until the next page's
// fade-out (about 5.1 s); the screenshot is taken in the middle, or, should the program run
// late on a busy machine, once the picture has settled after that.
constexpr milliseconds kScreenshotAt{4000};
constexpr milliseconds kScreenshotSteady{300};
constexpr milliseconds kSteadyMargin{700};
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kExitTimeout = std::chrono::seconds(10);

struct ShowMoment {
  Frame frame;
  PlatformTime shown_at{0};  // when the frame was presented
  PlatformTime next_at{-1};  // when the next one was; -1 if none
};

// The frame on the display at `at` in a run of the show on the memory back end.
ShowMoment FrameOfTheShowAt(PlatformTime at) {
  ShowMoment moment;
  MemoryPlatform platform;
  platform.OnPresent([&](const Frame& frame, MemoryPlatform& p) {
    if (p.Now() <= at) {
      moment.frame = frame;
      moment.shown_at = p.Now();
    } else if (moment.next_at < PlatformTime(0)) {
      moment.next_at = p.Now();
      p.ScheduleBreak(p.Now());
    }
  });
  PlayShow(platform, BlankDisplay());
  return moment;
}

// The program run with `set` (NAME=value) added to this process's environment and the
// variables named in `unset` taken out; its standard error goes to `stderr_path` if given.
class Child {
 public:
  Child(const std::string& path, const std::vector<std::string>& set,
        const std::vector<std::string>& unset = {}, const std::string& stderr_path = {}) {
    std::vector<std::string> env(set);
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text(*entry);
      const std::string name = text.substr(0, text.find('='));
      if (std::find(unset.begin(), unset.end(), name) == unset.end()) env.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderr_path.empty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  bool Running() {
    if (status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
  }
  // The exit code once the child ends within `timeout`; nullopt if it is still running.
  std::optional<int> WaitForExit(std::chrono::steady_clock::duration timeout) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    while (Running() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(milliseconds(20));
    if (!status_) return std::nullopt;
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The top-level window that the process `pid` opened, found by its _NET_WM_PID property.
Window FindWindowOf(Display* display, pid_t pid) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return None;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = None;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return None;
  for (unsigned i = 0; i < count && found == None; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr && items == 1 && format == 32) {
      if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
    }
    if (data != nullptr) XFree(data);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// What a window manager sends when the user clicks the close button.
void AskToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

std::vector<std::uint32_t> ReadPng(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<std::uint32_t> pixels(rgb.size() / 3);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = PackRgb(Rgb8{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
  return pixels;
}

std::size_t DifferingPixels(const std::vector<std::uint32_t>& a,
                            const std::vector<std::uint32_t>& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
  return count + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

std::filesystem::path ScratchDirectory(const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class Sink final : public InputSink {
 public:
  void PushKey(std::uint8_t code) override { keys.push_back(code); }
  void PushExtendedKey(std::uint8_t scan_code) override {
    keys.push_back(0);
    keys.push_back(scan_code);
  }
  void RequestBreak() override { break_requested = true; }

  std::vector<std::uint8_t> keys;
  bool break_requested = false;
};

class WindowPlatformOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run (ctest does)";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = ScratchDirectory("window_platform");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::unique_ptr<WindowPlatform> Open(const WindowOptions& options = {}) {
    std::string error;
    std::unique_ptr<WindowPlatform> platform = WindowPlatform::Open(options, error);
    EXPECT_NE(platform, nullptr) << error;
    return platform;
  }

  std::filesystem::path dir_;
};

// Every colour pair, many glyphs, and a palette whose red, green and blue all differ, so that a
// swapped channel, a wrong pitch or a lost row shows.
Frame ColourfulFrame() {
  Frame frame = BlankDisplay();
  frame.cursor_shape = kHiddenCursorShape;
  for (std::size_t i = 0; i < frame.cells.size(); ++i)
    frame.cells[i] = Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i % 128)};
  for (std::size_t entry = 0; entry < 64; ++entry)
    frame.dac[entry] =
        DacEntry{static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(63 - entry),
                 static_cast<std::uint8_t>((entry * 5) % 64)};
  return frame;
}

TEST_F(WindowPlatformOnX, ShowsAFrameExactlyAsTheRasteriserDrawsIt) {
  const std::string shot = (dir_ / "frame.png").string();
  const std::unique_ptr<WindowPlatform> platform = Open({shot, PlatformTime(0), PlatformTime(0)});
  ASSERT_NE(platform, nullptr);
  const Frame frame = ColourfulFrame();
  platform->Present(frame);
  Sink sink;
  platform->WaitUntil(platform->Now() + milliseconds(20), sink);

  int width = 0, height = 0;
  const std::vector<std::uint32_t> seen = ReadPng(shot, width, height);
  ASSERT_EQ(width, kPictureWidth);
  ASSERT_EQ(height, kPictureHeight);
  std::vector<std::uint32_t> expected(kPicturePixels);
  RasteriseFrame(frame, true, true, expected);
  EXPECT_EQ(DifferingPixels(seen, expected), 0u);
}

TEST_F(WindowPlatformOnX, ClosingTheWindowIsABreakRequestAndEndsEveryWait) {
  const std::unique_ptr<WindowPlatform> platform = Open();
  ASSERT_NE(platform, nullptr);
  platform->Present(BlankDisplay());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = FindWindowOf(display, getpid());
  ASSERT_NE(window, static_cast<Window>(None));
  AskToClose(display, window);
  XCloseDisplay(display);

  Sink sink;
  platform->WaitForInput(sink);
  EXPECT_TRUE(sink.break_requested);
  const auto before = std::chrono::steady_clock::now();
  platform->WaitUntil(platform->Now() + std::chrono::seconds(10), sink);
  platform->WaitForInput(sink);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST(WindowApp, ShowsTheLogoPageAsTheRasteriserDrawsItAndEndsWith255WhenClosed) {
  const char* display_name = std::getenv("DISPLAY");
  ASSERT_NE(display_name, nullptr) << "run under xvfb-run (ctest does)";

  const ShowMoment logo = FrameOfTheShowAt(kScreenshotAt);
  ASSERT_LE(logo.shown_at, kScreenshotAt - kSteadyMargin) << "the show's timing has changed";
  ASSERT_GE(logo.next_at, kScreenshotAt + kSteadyMargin) << "the show's timing has changed";

  const std::filesystem::path dir = ScratchDirectory("window_app");
  const std::string shot = (dir / "logo.png").string();

  Child app(ANSICOMIC_WINDOW_EXE,
            {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ANSICOMIC_WINDOW_SCREENSHOT=" + shot,
             "ANSICOMIC_WINDOW_SCREENSHOT_AT_MS=" + std::to_string(kScreenshotAt.count()),
             "ANSICOMIC_WINDOW_SCREENSHOT_STEADY_MS=" + std::to_string(kScreenshotSteady.count())});
  ASSERT_GT(app.pid(), 0) << "cannot start " << ANSICOMIC_WINDOW_EXE;

  const auto give_up = std::chrono::steady_clock::now() + kStartTimeout;
  while (!std::filesystem::exists(shot) && app.Running() &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(milliseconds(50));
  ASSERT_TRUE(std::filesystem::exists(shot))
      << "no screenshot; the program " << (app.Running() ? "still runs" : "ended");

  Display* display = XOpenDisplay(display_name);
  ASSERT_NE(display, nullptr);
  const Window window = FindWindowOf(display, app.pid());
  ASSERT_NE(window, static_cast<Window>(None)) << "no window of the program found";
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
  EXPECT_EQ(attributes.width * 3, attributes.height * 4)
      << attributes.width << "x" << attributes.height << " is not 4:3";
  EXPECT_LE(attributes.width, DisplayWidth(display, DefaultScreen(display)));
  EXPECT_LE(attributes.height, DisplayHeight(display, DefaultScreen(display)));

  AskToClose(display, window);
  EXPECT_EQ(app.WaitForExit(kExitTimeout), std::optional<int>(255));
  XCloseDisplay(display);

  int width = 0, height = 0;
  const std::vector<std::uint32_t> seen = ReadPng(shot, width, height);
  ASSERT_EQ(width, kPictureWidth);
  ASSERT_EQ(height, kPictureHeight);
  // The logo page may blink; the screenshot shows one of the phases.
  std::size_t fewest_differences = kPicturePixels;
  for (bool blink_on : {true, false}) {
    for (bool cursor_on : {true, false}) {
      std::vector<std::uint32_t> expected(kPicturePixels);
      RasteriseFrame(logo.frame, blink_on, cursor_on, expected);
      fewest_differences = std::min(fewest_differences, DifferingPixels(seen, expected));
    }
  }
  EXPECT_EQ(fewest_differences, 0u) << "pixels differ from the rasteriser's logo page";
  std::filesystem::remove_all(dir);
}

TEST(WindowApp, WithoutADisplayItSaysSoInOneLineAndExitsWith1) {
  const std::filesystem::path dir = ScratchDirectory("window_no_display");
  const std::string errors = (dir / "stderr.txt").string();
  struct Case {
    const char* name;
    std::vector<std::string> set;
  };
  const Case cases[] = {
      {"no display named", {}},
      {"a display that is not there", {"DISPLAY=:9999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Child app(ANSICOMIC_WINDOW_EXE, c.set,
              {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"}, errors);
    ASSERT_GT(app.pid(), 0);
    EXPECT_EQ(app.WaitForExit(kExitTimeout), std::optional<int>(1));
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    const std::string message = text.str();
    EXPECT_TRUE(message.starts_with("ansicomic-window: no display to open a window on")) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ansicomic
