// The caption buttons of a window laid out like the program's main window, clicked with the
// real pointer on the X display of the test run: close ends the program, minimise iconifies.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "directui/controls/caption_controls.h"
#include "directui/core/base/framework_init.h"
#include "directui/core/host/host.h"
#include "directui/core/host/window_icons.h"
#include "platform/gfx/font_config.h"
#include "platform/os/messages.h"
#include "platform/os/window_styles.h"
#include "tests/directui/core/x11_support/x11_screen_fixture.h"

// After the fixture, which brings Xlib in last.
#include <X11/extensions/XTest.h>

namespace directui {
namespace {

namespace os = platform::os;

// FindMainWindow recognises the child's window only by this exact position and size.
constexpr int kLeft = 50;
constexpr int kTop = 50;
constexpr os::Size kSize{383, 343};
constexpr std::uint32_t kCaption = CF_SETTINGS | CF_MINIMIZE | CF_CLOSE;
constexpr const char* kClass = "CaptionX11Test";
// Used for both the polling sleeps and the pause between moving the pointer and clicking.
constexpr auto kPollInterval = std::chrono::milliseconds(25);

// The centre of the caption button `index` (0 close, 1 minimise, 2 settings) on the screen.
os::Point ButtonCentre(int index) {
  // Buttons are laid out from 17 pixels inside the right edge. For close (index 0), x = 383 - 5 -
  // 12 - 28 = 338, and its centre is 338 + 19 = 357, or 407 on screen. For minimise (index 1), x =
  // 310 and its centre is 324. The y of 7 + 9 is the middle of a 19-high button.
  const int x = kSize.width - 5 - 12 - 28 * (index + 1);
  return {kLeft + x + (index == 0 ? 19 : 14), kTop + 7 + 9};
}

void ClickAt(Display* display, os::Point p) {
  // Root-window coordinates are screen coordinates.
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, p.x, p.y);
  XSync(display, False);
  // The pause lets the program see the pointer arrive on the button before the press.
  std::this_thread::sleep_for(kPollInterval);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
}

// The clicks are sent through the XTEST extension, so the tests skip when the server lacks it.
bool HasXTest(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
}

// The window the program maps at the main window's place; None until it is there.
::Window FindMainWindow(Display* display) {
  ::Window root = None, parent = None;
  ::Window* children = nullptr;
  unsigned int count = 0;
  ::Window found = None;
  // Scans the root's direct children; the first viewable one with the main window's exact geometry
  // is taken.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return None;
  }
  for (unsigned int i = 0; i < count && found == None; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) == 0) continue;
    if (a.map_state == IsViewable && a.x == kLeft && a.y == kTop && a.width == kSize.width &&
        a.height == kSize.height) {
      found = children[i];
    }
  }
  // The child list from XQueryTree has to be released with XFree.
  if (children != nullptr) XFree(children);
  return found;
}

// The main window as the program makes it: framework and caption controls started, a window
// whose close request ends the process with 0, its host attached with the program's caption.
[[noreturn]] void RunMainWindowProgram() {
  platform::gfx::LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf");
  os::x11::X11BackendOpenResult opened = os::x11::OpenX11Backend();
  if (!opened.backend) _exit(2);
  os::SteadyClock clock;
  os::Desktop desktop(*opened.backend, clock);
  InitFramework(desktop);
  RegisterCaptionControls();
  desktop.register_class(
      {.name = kClass,
       .procedure = [&desktop](os::Window w, std::uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
         if (m == os::WM_CLOSE) _exit(0);
         return desktop.def_window_proc(w, m, wp, lp);
       }});
  const os::Window window = desktop.create_window({.class_name = kClass,
                                                   .title = u"收录",
                                                   .style = os::WS_OVERLAPPEDWINDOW,
                                                   .position = os::Point{kLeft, kTop},
                                                   .size = kSize});
  Host host;
  if (!window || host.Attach(desktop, window, {.caption_flags = kCaption}) != 1) _exit(3);
  host.Show();
  host.SetCloseEffect(2);
  os::Message message;
  while (desktop.get_message(message)) desktop.dispatch_message(message);
  _exit(4);
}

class CaptionX11Test : public x11_testing::X11ScreenTest {
 protected:
  // The host is destroyed before the base fixture tears down the desktop and display it was
  // attached to.
  void TearDown() override {
    host_.reset();
    X11ScreenTest::TearDown();
  }
  // Optional so a test can build the host late, after the framework is started, and TearDown can
  // drop it first.
  std::optional<Host> host_;
};

TEST_F(CaptionX11Test, ClickOnCloseEndsTheProgramWithStatusZero) {
  if (!HasXTest(observer_)) GTEST_SKIP() << "no XTEST on this server";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunMainWindowProgram();

  ::Window shown = None;
  for (int i = 0; i < x11_testing::kPolls && shown == None; ++i) {
    shown = FindMainWindow(observer_);
    if (shown == None) std::this_thread::sleep_for(kPollInterval);
  }
  // The child is killed before the assertion, so a failed wait leaves no program running.
  if (shown == None) kill(child, SIGKILL);
  ASSERT_NE(shown, None) << "the window never showed";
  // Waits for the opening to settle before clicking.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its opening settles
  ClickAt(observer_, ButtonCentre(0));

  std::optional<int> status;
  for (int i = 0; i < x11_testing::kPolls && !status; ++i) {
    int raw = 0;
    if (waitpid(child, &raw, WNOHANG) == child) {
      // An exit gives its status; death by a signal gives 128 plus the signal, so SIGKILL (9)
      // reads 137.
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    } else {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  if (!status) {
    // After the polls run out, the child is killed and then reaped, so no zombie is left behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0);
}

TEST_F(CaptionX11Test, MinimiseIconifiesTheWindow) {
  if (!HasXTest(observer_)) GTEST_SKIP() << "no XTEST on this server";
  ASSERT_TRUE(platform::gfx::LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf"));
  // Runs in this process against the fixture's desktop, with the caption registry saved here and
  // restored at the end.
  InitFramework(*desktop_);
  const CaptionElementClasses saved = CaptionElementRegistry();
  RegisterCaptionControls();
  ASSERT_TRUE(desktop_->register_class({.name = kClass}));
  const os::Window window = desktop_->create_window({.class_name = kClass,
                                                     .style = os::WS_OVERLAPPEDWINDOW,
                                                     .position = os::Point{kLeft, kTop},
                                                     .size = kSize});
  ASSERT_TRUE(window);
  host_.emplace();
  ASSERT_EQ(host_->Attach(*desktop_, window, {.caption_flags = kCaption}), 1);
  host_->Show();
  // The framework's visible flag alone is not enough; the second wait checks that the X server
  // really shows the window before the click.
  ASSERT_TRUE(PumpUntil([&] { return desktop_->is_visible(window); }));
  const ::Window native = backend_->native_id(window);
  ASSERT_TRUE(PumpUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(observer_, native, &a) != 0 && a.map_state == IsViewable;
  }));

  ClickAt(observer_, ButtonCentre(1));
  EXPECT_TRUE(PumpUntil([&] { return desktop_->is_iconic(window); }));
  // Without a window manager an iconified window is unmapped.
  EXPECT_TRUE(PumpUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(observer_, native, &a) != 0 && a.map_state != IsViewable;
  }));
  // The host goes before the window it is attached to, and the registry is put back last.
  host_.reset();
  desktop_->destroy_window(window);
  CaptionElementRegistry() = saved;
}

}  // namespace
}  // namespace directui
