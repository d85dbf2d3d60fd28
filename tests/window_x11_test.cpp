// The window back end on a virtual X server (ctest runs this under xvfb-run). The platform shows
// a colourful frame exactly as the rasteriser draws it and takes a close from the window manager
// as a break request; the real ansicomic-window opens a 4:3 window that fits the screen with the
// show's icon, shows the logo page as the rasteriser draws it, and ends with exit code 255 when
// closed. Pictures
// are read back from the renderer through the screenshot hook.
#include <gtest/gtest.h>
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
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/icon.h"
#include "pixels/picture_scaler.h"
#include "pixels/rasteriser.h"
#include "platform/memory/memory_platform.h"
#include "platform/window/screenshot_platform.h"
#include "platform/window/window_platform.h"
#include "show/script.h"
#include "tests/png_reader.h"
#include "tests/prompt_answerer.h"
#include "tests/show_timeline.h"
#include "video/dac.h"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The _NET_WM_ICON property of `window`: width, height, then the pixels as 0xAARRGGBB; empty if
// it has none.
std::vector<std::uint32_t> WindowIcon(Display* display, Window window) {
  const Atom icon_atom = XInternAtom(display, "_NET_WM_ICON", True);
  if (icon_atom == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<std::uint32_t> icon;
  if (XGetWindowProperty(display, window, icon_atom, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < items; ++i) icon.push_back(static_cast<std::uint32_t>(values[i]));
  }
  if (data != nullptr) XFree(data);
  return icon;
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

std::size_t DifferingPixels(const std::vector<std::uint32_t>& a,
                            const std::vector<std::uint32_t>& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
  return count + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// How many pixels of what the X server shows in this process's window differ from `picture`
// (720x400) scaled to the window, which on the test's 800x600 screen is 720x540, 4:3 with no
// border; nullopt when the window cannot be read.
std::optional<std::size_t> PixelsOffTheScaledPicture(const std::vector<std::uint32_t>& picture) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const Window x_window = FindWindowOf(display, getpid());
  XWindowAttributes attributes{};
  XImage* image = nullptr;
  if (x_window != static_cast<Window>(None) &&
      XGetWindowAttributes(display, x_window, &attributes) != 0 &&
      attributes.width * 3 == attributes.height * 4)
    image = XGetImage(display, x_window, 0, 0, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    XCloseDisplay(display);
    return std::nullopt;
  }
  PictureScaler scaler;
  scaler.SetSizes(kPictureWidth, kPictureHeight, attributes.width, attributes.height);
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(attributes.width) *
                                    static_cast<std::size_t>(attributes.height));
  scaler.Scale(picture, 0, attributes.height, scaled.data(),
               static_cast<std::size_t>(attributes.width));
  std::vector<std::uint32_t> shown(scaled.size());
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
      shown[static_cast<std::size_t>(y * attributes.width + x)] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  XCloseDisplay(display);
  return DifferingPixels(shown, scaled);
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

  static std::unique_ptr<WindowPlatform> Open() {
    std::string error;
    std::unique_ptr<WindowPlatform> platform = WindowPlatform::Open(error);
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
  const std::unique_ptr<WindowPlatform> window = Open();
  ASSERT_NE(window, nullptr);
  ScreenshotPlatform platform(
      *window,
      [&window](std::vector<std::uint32_t>& pixels) { return window->ReadPicture(pixels); },
      {shot, PlatformTime(0), PlatformTime(0)});
  const Frame frame = ColourfulFrame();
  platform.Present(frame);
  Sink sink;
  platform.WaitUntil(platform.Now() + milliseconds(20), sink);
  ASSERT_TRUE(platform.Taken());

  int width = 0, height = 0;
  const std::vector<std::uint32_t> seen = testing::ReadPng(shot, width, height);
  ASSERT_EQ(width, kPictureWidth);
  ASSERT_EQ(height, kPictureHeight);
  std::vector<std::uint32_t> expected(kPicturePixels);
  RasteriseFrame(frame, true, true, expected);
  EXPECT_EQ(DifferingPixels(seen, expected), 0u);

  // And what the X server shows in the window: that picture scaled to the window.
  EXPECT_EQ(PixelsOffTheScaledPicture(expected), 0u);
}

// Only what changed is drawn again: after a few cells change, and after the palette changes, the
// window shows the newest frame as a whole drawing of it would.
TEST_F(WindowPlatformOnX, ShowsEachChangeAsAWholeDrawingWould) {
  const std::unique_ptr<WindowPlatform> window = Open();
  ASSERT_NE(window, nullptr);
  Frame frame = ColourfulFrame();
  auto expect_shown = [&window, &frame](const char* after) {
    SCOPED_TRACE(after);
    window->Present(frame);
    Sink sink;
    window->WaitUntil(window->Now() + milliseconds(40), sink);
    std::vector<std::uint32_t> expected(kPicturePixels);
    RasteriseFrame(frame, true, true, expected);
    std::vector<std::uint32_t> drawn;
    ASSERT_TRUE(window->ReadPicture(drawn));
    EXPECT_EQ(DifferingPixels(drawn, expected), 0u);
    EXPECT_EQ(PixelsOffTheScaledPicture(expected), 0u);
  };
  expect_shown("the first frame");
  for (int column = 30; column <= 44; ++column) frame.At(column, 12) = Cell{'#', 0x4E};
  frame.At(3, 2) = Cell{'x', 0x1F};
  frame.At(80, 25) = Cell{'y', 0x2A};
  expect_shown("cells changed in three rows");
  frame.dac[4] = DacEntry{63, 0, 0};
  expect_shown("a palette entry changed");
}

// Stopped from outside in the middle of a wait (SIGSTOP, which no program sees coming, then
// SIGCONT 2 s later): the platform's clock leaves the stop out, so the wait still lasts its own
// length on top of the time stopped, and the story would go on where it was.
TEST_F(WindowPlatformOnX, TimeStoppedFromOutsideIsLeftOutOfTheClock) {
  const std::unique_ptr<WindowPlatform> platform = Open();
  ASSERT_NE(platform, nullptr);
  platform->Present(BlankDisplay());
  const pid_t self = getpid();
  const auto began = std::chrono::steady_clock::now();
  const pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    std::this_thread::sleep_until(began + milliseconds(300));
    kill(self, SIGSTOP);
    std::this_thread::sleep_until(began + milliseconds(2300));
    kill(self, SIGCONT);
    _exit(0);
  }
  Sink sink;
  platform->WaitUntil(platform->Now() + milliseconds(1000), sink);
  const auto waited =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - began);
  waitpid(helper, nullptr, 0);
  EXPECT_GE(waited.count(), 2900) << "the stop was taken for part of the wait";
  EXPECT_LE(waited.count(), 3100) << "the wait ran on past its end";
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
  std::vector<std::uint32_t> expected_icon = {kWindowIconSize, kWindowIconSize};
  const std::vector<std::uint32_t> icon = DrawIcon(kWindowIconSize);
  expected_icon.insert(expected_icon.end(), icon.begin(), icon.end());
  EXPECT_TRUE(WindowIcon(display, window) == expected_icon) << "not the icon's pixels";

  AskToClose(display, window);
  EXPECT_EQ(app.WaitForExit(kExitTimeout), std::optional<int>(255));
  XCloseDisplay(display);

  int width = 0, height = 0;
  const std::vector<std::uint32_t> seen = testing::ReadPng(shot, width, height);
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

// Standard error of the program as lines.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Until the program has a window on the display (or ended, or time is up).
Window WaitForWindowOf(Display* display, Child& app) {
  const auto give_up = std::chrono::steady_clock::now() + kStartTimeout;
  while (app.Running() && std::chrono::steady_clock::now() < give_up) {
    const Window window = FindWindowOf(display, app.pid());
    if (window != None) return window;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return None;
}

// Through ALSA, whose configuration names no device: what a machine without a sound card gets,
// and where ALSA prints its complaints on standard error.
std::vector<std::string> NoSoundCard(const std::filesystem::path& dir) {
  const std::string config = (dir / "asound.conf").string();
  std::ofstream(config).flush();
  return {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + config};
}

struct EndCase {
  const char* name;
  bool destroy;  // the window destroyed from outside (as xdotool windowclose does), or closed
  int programs;  // how many run at once on the server, all ended together
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WindowAppEnd : public ::testing::TestWithParam<EndCase> {};

// No sound card, then the window closed or destroyed from outside: exit code 255, and nothing
// on standard error, since the show makes no sound and so never opens the audio device. The
// same for each of several programs on one server whose windows go at the same moment.
TEST_P(WindowAppEnd, WithoutASoundCardEndsWith255AndSaysNothing) {
  const char* display_name = std::getenv("DISPLAY");
  ASSERT_NE(display_name, nullptr) << "run under xvfb-run (ctest does)";
  const std::filesystem::path dir = ScratchDirectory(std::string("window_end_") + GetParam().name);
  std::vector<std::unique_ptr<Child>> apps;
  std::vector<std::string> errors;
  for (int i = 0; i < GetParam().programs; ++i) {
    errors.push_back((dir / ("stderr" + std::to_string(i) + ".txt")).string());
    apps.push_back(std::make_unique<Child>(ANSICOMIC_WINDOW_EXE, NoSoundCard(dir),
                                           std::vector<std::string>{}, errors.back()));
    ASSERT_GT(apps.back()->pid(), 0);
  }
  Display* display = XOpenDisplay(display_name);
  ASSERT_NE(display, nullptr);
  std::vector<Window> windows;
  for (const auto& app : apps) {
    windows.push_back(WaitForWindowOf(display, *app));
    ASSERT_NE(windows.back(), static_cast<Window>(None)) << "no window of the program found";
  }
  std::this_thread::sleep_for(milliseconds(2500));  // into the logo page's fade-in
  for (const Window window : windows) {
    if (GetParam().destroy) {
      XDestroyWindow(display, window);
    } else {
      AskToClose(display, window);
    }
  }
  XSync(display, False);
  for (std::size_t i = 0; i < apps.size(); ++i) {
    SCOPED_TRACE("program " + std::to_string(i + 1));
    EXPECT_EQ(apps[i]->WaitForExit(kExitTimeout), std::optional<int>(255));
    const std::vector<std::string> said = Lines(errors[i]);
    EXPECT_TRUE(said.empty()) << said.size() << " lines, the first: " << said.front();
  }
  XCloseDisplay(display);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowAppEnd,
                         ::testing::Values(EndCase{"Closed", false, 1},
                                           EndCase{"DestroyedFromOutside", true, 1},
                                           EndCase{"ThreeDestroyedFromOutside", true, 3}),
                         [](const auto& test) { return std::string(test.param.name); });

// Standard error into a file for as long as it lives.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::string& path) : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  ~CapturedStandardError() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// The first beep opens the audio device; without one, one line of ours says so, and the show
// goes on in silence.
TEST_F(WindowPlatformOnX, WithoutASoundCardTheFirstBeepSaysSoInOneLine) {
  for (const std::string& setting : NoSoundCard(dir_)) {
    const std::size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
  const std::string errors = (dir_ / "stderr.txt").string();
  {
    const std::unique_ptr<WindowPlatform> platform = Open();
    ASSERT_NE(platform, nullptr);
    const CapturedStandardError captured(errors);
    platform->Present(BlankDisplay());
    platform->Beep();
    platform->Tone(440);
    platform->Silence();
    platform->Beep();
    Sink sink;
    platform->WaitUntil(platform->Now() + milliseconds(300), sink);
  }
  const std::vector<std::string> said = Lines(errors);
  ASSERT_EQ(said.size(), 1u) << (said.empty() ? "" : said[1]);
  EXPECT_EQ(said[0].rfind("ansicomic-window: no sound", 0), 0u) << said[0];
}

// The window keeps the show's time on a virtual X server with software GL, drawing at every
// refresh of a fade: the first pause prompt comes within 0.1 s of its time on the show's
// timeline. About 47 s of real time; ctest runs it apart from the other tests here.
TEST(WindowTiming, TheFirstPausePromptComesOnTime) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run (ctest does)";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  const std::unique_ptr<WindowPlatform> window = WindowPlatform::Open(error);
  ASSERT_NE(window, nullptr) << error;
  testing::PromptAnswerer answerer(*window, 1);
  EXPECT_EQ(PlayShow(answerer, BlankDisplay()), 255);  // ended by the answerer's break
  ASSERT_EQ(answerer.pauses().size(), 1u);
  const long long came_ms = std::chrono::duration_cast<milliseconds>(answerer.pauses()[0]).count();
  const long long due_ms = testing::ExpectedTimeline().key_waits_ms[0];
  std::printf("the first pause prompt came %+lld ms off its time\n", came_ms - due_ms);
  EXPECT_LE(std::llabs(came_ms - due_ms), 100)
      << "the first pause prompt came " << came_ms - due_ms << " ms off its time";
}

}  // namespace
}  // namespace ansicomic
