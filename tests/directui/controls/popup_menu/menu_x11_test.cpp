// The popup menu on a real X server, driven by a real pointer and keyboard from a second client
// while the menu's own loop runs: it opens at the cursor above its owner, a click on an item runs
// it, and a click outside or Escape closes it and leaves the pointer free.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "directui/controls/popup_menu.h"
#include "directui/controls/popup_menu_properties.h"
#include "directui/core/base/framework_init.h"
#include "directui/core/bootstrap/headless_desktop.h"
#include "directui/core/host/host.h"
#include "platform/os/messages.h"
#include "platform/os/window_styles.h"
#include "tests/directui/core/x11_support/x11_screen_fixture.h"

// After the fixture, which brings Xlib in last.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace directui {
namespace {

namespace os = platform::os;

constexpr os::Point kOwnerAt{60, 60};
constexpr std::uint32_t kOwnerColour = 0x204080;  // red lowest: RGB 80 40 20, a dark brown
constexpr std::uint32_t kOwnerRgb = 0x804020;

class MenuX11Test : public x11_testing::X11ScreenTest {
 protected:
  void SetUp() override {
    X11ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(observer_, &event, &error, &major, &minor)) {
      GTEST_SKIP() << "no XTEST on this server";
    }
    testing::LoadFontMap(true);
    InitFramework(*desktop_);
    ASSERT_TRUE(desktop_->register_class({.name = "MenuX11Owner"}));
    owner_ = desktop_->create_window({.class_name = "MenuX11Owner",
                                      .style = os::WS_POPUP,
                                      .position = kOwnerAt,
                                      .size = os::Size{400, 300}});
    ASSERT_TRUE(owner_);
    host_.emplace();
    ASSERT_EQ(
        host_->Attach(*desktop_, owner_,
                      {.background_colour = kOwnerColour, .caption_flags = 0, .drag_move = 0}),
        1);
    host_->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShowsOwner(kOwnerAt.x + 200, kOwnerAt.y + 150); }));
    menu_.AddItem("Top most", {}, {.action = [this] { ++runs_; }});
    menu_.AddItem("", {}, {.kind = kMenuSeparator});
    menu_.AddItem("Open the site", {}, {.action = [this] { ++runs_; }});
  }

  void TearDown() override {
    host_.reset();
    X11ScreenTest::TearDown();
  }

  // Puts the real pointer at the point and waits until the desktop has seen it there.
  void PointAt(os::Point p) {
    XTestFakeMotionEvent(observer_, -1, p.x, p.y, CurrentTime);
    XFlush(observer_);
    ASSERT_TRUE(PumpUntil([&] { return desktop_->cursor_pos() == p; }));
  }

  // The open top-level menu window; none while there is none. Safe from the driving thread.
  os::Window OpenMenu() const {
    for (os::Window w : desktop_->stacking()) {
      if (IsMenuWindow(*desktop_, w) && desktop_->is_visible(w)) return w;
    }
    return {};
  }

  // Runs `drive` on a second thread while the menu is open on this one; the menu is closed
  // for it should the drive not end it, so the test never hangs.
  void PopupDrivenBy(const std::function<void()>& drive) {
    std::atomic<bool> returned{false};
    std::thread driver([&] {
      for (int i = 0; i < x11_testing::kPolls && !OpenMenu(); ++i) Sleep();
      // Once it shows, the menu takes the pointer; asking for it sooner could take it first.
      for (int i = 0; i < 5; ++i) Sleep();
      drive();
      for (int i = 0; i < x11_testing::kPolls && !returned; ++i) Sleep();
      if (!returned) {
        ADD_FAILURE() << "the menu did not close";
        desktop_->post_message(OpenMenu(), os::WM_CLOSE, 0, 0);
      }
    });
    menu_.Popup(*desktop_, owner_);
    returned = true;
    driver.join();
  }

  // Whether the screen shows the owner's colour there (its alpha of 254 may cost a step).
  bool ShowsOwner(int x, int y) const {
    const std::uint32_t shown = ScreenPixel(x, y);
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((shown >> shift) & 0xFF);
      const int b = static_cast<int>((kOwnerRgb >> shift) & 0xFF);
      if (a < b - 2 || a > b + 2) return false;
    }
    return true;
  }

  static void Sleep() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

  // Whether another client can take the pointer now; it lets go again at once.
  bool PointerFree() {
    const int result = XGrabPointer(observer_, DefaultRootWindow(observer_), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(observer_, CurrentTime);
    XSync(observer_, False);
    return result == GrabSuccess;
  }

  void Click(os::Point p) {
    XTestFakeMotionEvent(observer_, -1, p.x, p.y, CurrentTime);
    XTestFakeButtonEvent(observer_, 1, True, CurrentTime);
    XTestFakeButtonEvent(observer_, 1, False, CurrentTime);
    XFlush(observer_);
  }

  template <class Done>
  static bool WaitFor(Done done) {
    for (int i = 0; i < x11_testing::kPolls && !done(); ++i) Sleep();
    return done();
  }

  std::optional<Host> host_;
  os::Window owner_;
  PopupMenu menu_;
  std::atomic<int> runs_{0};
};

TEST_F(MenuX11Test, OpensAtTheCursorAndAClickOnAnItemRunsIt) {
  const os::Point cursor{kOwnerAt.x + 150, kOwnerAt.y + 100};
  PointAt(cursor);
  os::Rect bounds;
  bool light_panel = false, held = false;
  PopupDrivenBy([&] {
    const os::Window menu = OpenMenu();
    bounds = desktop_->window_rect(menu);
    // The menu's white panel covers the owner's brown, right of the items' text.
    light_panel = WaitFor([&] {
      const std::uint32_t shown = ScreenPixel(bounds.right - 12, bounds.top + 20);
      return (shown >> 16) > 0xC0 && ((shown >> 8) & 0xFF) > 0xC0 && (shown & 0xFF) > 0xC0;
    });
    held = !PointerFree();
    Click({bounds.left + 40, bounds.top + 8 + 22 + 3 + 11});  // the item below the separator
  });
  EXPECT_EQ(bounds.left, cursor.x);
  EXPECT_EQ(bounds.top, cursor.y);
  EXPECT_TRUE(light_panel);
  EXPECT_TRUE(held) << "the open menu holds the pointer";
  EXPECT_EQ(runs_, 1);
  EXPECT_FALSE(OpenMenu());
  EXPECT_TRUE(PumpUntil([&] { return PointerFree(); }));
  EXPECT_TRUE(PumpUntil([&] { return ShowsOwner(bounds.right - 12, bounds.top + 20); }))
      << "the owner shows again where the menu was";
}

TEST_F(MenuX11Test, AClickOutsideEveryWindowClosesItAndFreesThePointer) {
  PointAt({kOwnerAt.x + 100, kOwnerAt.y + 100});
  PopupDrivenBy([&] {
    WaitFor([&] { return !PointerFree(); });
    Click({kOwnerAt.x + 700, kOwnerAt.y + 500});  // the bare root window
  });
  EXPECT_EQ(runs_, 0);
  EXPECT_FALSE(OpenMenu());
  EXPECT_TRUE(PumpUntil([&] { return PointerFree(); }));
}

TEST_F(MenuX11Test, EscapeClosesIt) {
  PointAt({kOwnerAt.x + 100, kOwnerAt.y + 100});
  PopupDrivenBy([&] {
    WaitFor([&] { return !PointerFree(); });
    const KeyCode escape = XKeysymToKeycode(observer_, XK_Escape);
    XTestFakeKeyEvent(observer_, escape, True, CurrentTime);
    XTestFakeKeyEvent(observer_, escape, False, CurrentTime);
    XFlush(observer_);
  });
  EXPECT_EQ(runs_, 0);
  EXPECT_FALSE(OpenMenu());
  EXPECT_TRUE(PumpUntil([&] { return PointerFree(); }));
}

}  // namespace
}  // namespace directui
