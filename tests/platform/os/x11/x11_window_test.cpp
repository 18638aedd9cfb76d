// Windows as the X server shows them: geometry, decoration, title, icons, stacking, shapes.
#include <gmock/gmock.h>

#include <array>
#include <cstring>

#include "platform/os/x11/x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace x11_testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

// The helpers read through the observer's own display connection, so they report what the X server
// holds for a window, not what the backend believes.
class X11WindowTest : public X11Fixture {
 protected:
  // Reads the bounding shape from the server and turns each x, y, width, height box into left,
  // top, right, bottom. For example, the box 8, 6, 368, 1 becomes {8, 6, 376, 7}.
  std::vector<Rect> ShapeOf(Window window) const {
    int count = 0;
    int ordering = 0;
    XRectangle* boxes =
        XShapeGetRectangles(observer_->display(), Native(window), ShapeBounding, &count, &ordering);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
      rects.push_back(
          {boxes[i].x, boxes[i].y, boxes[i].x + boxes[i].width, boxes[i].y + boxes[i].height});
    }
    // With no rectangles, the box pointer may be null, so it is freed only when set.
    if (boxes != nullptr) XFree(boxes);
    return rects;
  }

  // Returns the property's bytes when it can be read as UTF8_STRING, and an empty string when the
  // request fails or yields no data.
  std::string Utf8Property(Window window, const char* name) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is in 32-bit units, so at most 4096 bytes are read.
    if (XGetWindowProperty(observer_->display(), Native(window), observer_->atom(name), 0, 1024,
                           False, observer_->atom("UTF8_STRING"), &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
      text.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return text;
  }
};

TEST_F(X11WindowTest, TopLevelIsMappedAtItsExactPositionAndSizeWithoutDecoration) {
  // Bounds are left, top, right, bottom, so this is a 383 by 343 window at 50, 50. The non-ASCII
  // title checks that _NET_WM_NAME carries UTF-8 unchanged.
  const Window window = Create({50, 50, 50 + 383, 50 + 343}, {.title = "收录量 查询"});

  const XWindowAttributes attributes = Attributes(window);
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_EQ(attributes.border_width, 0);
  EXPECT_FALSE(attributes.override_redirect);
  EXPECT_EQ(RootGeometry(window), (Rect{50, 50, 433, 393}));
  // flags = decorations valid, decorations = none
  const std::vector<long> motif =
      observer_->Longs(Native(window), "_MOTIF_WM_HINTS", observer_->atom("_MOTIF_WM_HINTS"));
  // The five longs are flags, functions, decorations, input mode and status, in that order.
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[0] & 2, 2);
  EXPECT_EQ(motif[2], 0);
  EXPECT_EQ(Utf8Property(window, "_NET_WM_NAME"), "收录量 查询");
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(observer_->display(), Native(window), &hints, &supplied));
  // The user-specified position and size flags tell a window manager to honour the given geometry.
  EXPECT_TRUE(hints.flags & USPosition);
  EXPECT_TRUE(hints.flags & USSize);
}

TEST_F(X11WindowTest, GeometryAndTitleFollowTheDesktop) {
  const Window window = Create({50, 50, 433, 393});
  backend_->set_geometry(window, {-7, -7, 1927, 1047});
  backend_->set_title(window, "第二个标题");
  Settle();
  EXPECT_EQ(RootGeometry(window), (Rect{-7, -7, 1927, 1047}));
  EXPECT_EQ(Utf8Property(window, "_NET_WM_NAME"), "第二个标题");
  // Geometry set by the desktop itself must reach the server without coming back as a geometry
  // fact.
  EXPECT_TRUE(sink_.Of(FactKind::geometry).empty()) << "the desktop's own change was reported";
}

TEST_F(X11WindowTest, HidingUnmapsAndShowingMapsAgain) {
  const Window window = Create({50, 50, 250, 250});
  backend_->set_visible(window, false, false);
  Settle();
  EXPECT_EQ(Attributes(window).map_state, IsUnmapped);
  backend_->set_visible(window, true, false);
  Settle();
  EXPECT_EQ(Attributes(window).map_state, IsViewable);
}

TEST_F(X11WindowTest, MinimisingWithoutWindowManagerTakesTheWindowOffTheScreen) {
  const Window window = Create({50, 50, 250, 250});
  // With no window manager running, minimising can only unmap the window, and restoring maps it
  // again.
  backend_->set_show_state(window, platform::os::NativeShowState::minimized);
  Settle();
  EXPECT_EQ(Attributes(window).map_state, IsUnmapped);
  backend_->set_show_state(window, platform::os::NativeShowState::normal);
  Settle();
  EXPECT_EQ(Attributes(window).map_state, IsViewable);
}

TEST_F(X11WindowTest, PopupIsOverrideRedirectAndStaysAboveItsOwner) {
  const Window owner = Create({50, 50, 433, 393});
  const Window menu = Create({100, 100, 220, 213}, {.owner = owner, .topmost = true, .menu = true});

  // Override-redirect keeps a window manager from moving or decorating the menu, while the owner
  // stays managed.
  EXPECT_TRUE(Attributes(menu).override_redirect);
  EXPECT_FALSE(Attributes(owner).override_redirect);
  EXPECT_THAT(observer_->AtomList(Native(menu), "_NET_WM_WINDOW_TYPE"),
              ElementsAre(observer_->atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")));
  ::Window transient_for = None;
  // The transient-for hint ties the menu to its owner's X window.
  ASSERT_TRUE(XGetTransientForHint(observer_->display(), Native(menu), &transient_for));
  EXPECT_EQ(transient_for, Native(owner));

  backend_->restack(owner, {});  // the owner comes to the top of its band
  backend_->activate(owner);
  Settle();
  // Stacking lists windows bottom first, so a later position means higher.
  const std::vector<::Window> order = observer_->Stacking();
  const auto owner_at = std::find(order.begin(), order.end(), Native(owner));
  const auto menu_at = std::find(order.begin(), order.end(), Native(menu));
  ASSERT_NE(owner_at, order.end());
  ASSERT_NE(menu_at, order.end());
  EXPECT_GT(menu_at, owner_at);
}

TEST_F(X11WindowTest, AMenuStaysAboveItsOwnerThatWentTopmostWhileItWasHidden) {
  const Window owner = Create({50, 50, 433, 393});
  const Window menu = Create({100, 100, 220, 213}, {.owner = owner, .topmost = true, .menu = true});
  const Window submenu =
      Create({220, 100, 340, 213}, {.owner = menu, .topmost = true, .menu = true});
  auto position = [&](Window window) {
    const std::vector<::Window> order = observer_->Stacking();  // bottom first
    return std::find(order.begin(), order.end(), Native(window)) - order.begin();
  };

  // The menu chain is hidden first so that the owner becomes topmost while neither menu is mapped.
  // Showing the menu afterwards must still put it above the now-topmost owner.
  backend_->set_visible(submenu, false, false);
  backend_->set_visible(menu, false, false);
  backend_->set_topmost(owner, true);  // the window menu's first item, chosen last time
  backend_->set_visible(menu, true, true);
  Settle();
  EXPECT_GT(position(menu), position(owner)) << "the menu opened beneath its topmost owner";

  backend_->set_visible(submenu, true, false);
  // Raising and activating the owner must carry both menus up with it, keeping the order owner <
  // menu < submenu.
  backend_->restack(owner, {});
  backend_->activate(owner);
  Settle();
  EXPECT_GT(position(menu), position(owner));
  EXPECT_GT(position(submenu), position(menu));
}

TEST_F(X11WindowTest, RestackingPutsAWindowDirectlyBelowAnother) {
  const Window a = Create({50, 50, 250, 250});
  const Window b = Create({60, 60, 260, 260});
  const Window c = Create({70, 70, 270, 270});
  auto position = [&](Window window) {
    const std::vector<::Window> order = observer_->Stacking();  // bottom first
    return std::find(order.begin(), order.end(), Native(window)) - order.begin();
  };
  ASSERT_LT(position(a), position(b));
  ASSERT_LT(position(b), position(c));
  // Starting from the order a, b, c, putting c directly below a gives c, a, b. So c sits one place
  // under a, and b stays above both.
  backend_->restack(c, a);
  Settle();
  EXPECT_EQ(position(c) + 1, position(a));
  EXPECT_GT(position(b), position(a));
  // An empty sibling raises a to the top.
  backend_->restack(a, {});
  Settle();
  EXPECT_GT(position(a), position(b));
  EXPECT_GT(position(a), position(c));
}

TEST_F(X11WindowTest, AlwaysOnTopSetsAndClearsTheAboveState) {
  const Window window = Create({50, 50, 433, 393});
  const Window other = Create({80, 80, 300, 300});
  const Atom above = observer_->atom("_NET_WM_STATE_ABOVE");

  backend_->set_topmost(window, true);
  // Raising an ordinary window afterwards tests that the above state also holds the stacking.
  backend_->restack(other, {});
  Settle();
  EXPECT_THAT(observer_->AtomList(Native(window), "_NET_WM_STATE"), Contains(above));
  const std::vector<::Window> order = observer_->Stacking();
  EXPECT_GT(std::find(order.begin(), order.end(), Native(window)),
            std::find(order.begin(), order.end(), Native(other)))
      << "a raised ordinary window went above the topmost one";

  backend_->set_topmost(window, false);
  Settle();
  EXPECT_THAT(observer_->AtomList(Native(window), "_NET_WM_STATE"), Not(Contains(above)));
}

TEST_F(X11WindowTest, AlwaysOnTopIsAskedOfARunningWindowManager) {
  const Window window = Create({50, 50, 433, 393});
  // With a window manager claiming support for these atoms, state changes must be sent to it as
  // root client messages rather than written directly.
  observer_->PretendWindowManager({"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});

  backend_->set_topmost(window, true);
  backend_->set_topmost(window, false);
  Settle();
  const std::vector<XClientMessageEvent> messages = observer_->TakeRootMessages();
  // One message per set_topmost call. data.l[0] is 1 for add and 0 for remove, and data.l[1] is
  // the first state atom changed.
  ASSERT_EQ(messages.size(), 2u);
  const Atom state = observer_->atom("_NET_WM_STATE");
  const Atom above = observer_->atom("_NET_WM_STATE_ABOVE");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(messages[i].window, Native(window));
    EXPECT_EQ(messages[i].message_type, state);
    EXPECT_EQ(messages[i].data.l[0], i == 0 ? 1 : 0);  // add, then remove
    EXPECT_EQ(static_cast<Atom>(messages[i].data.l[1]), above);
  }
}

TEST_F(X11WindowTest, TopmostWindowCarriesTheAboveStateFromItsFirstMapping) {
  const Window window = Create({50, 50, 433, 393}, {.tool_window = true, .topmost = true});
  // The state is checked in exact order, so ABOVE must come before the SKIP_TASKBAR that the tool
  // window adds.
  EXPECT_THAT(observer_->AtomList(Native(window), "_NET_WM_STATE"),
              ElementsAre(observer_->atom("_NET_WM_STATE_ABOVE"),
                          observer_->atom("_NET_WM_STATE_SKIP_TASKBAR")));
}

// The rounded region of a 383 x 343 window inset by 6 with corner 5, as y-x bands.
std::vector<Rect> RoundedRegion() {
  // Bands run top to bottom with each rectangle as left, top, right, bottom, which is the order
  // the shape test expects the server to return them in.
  return {{8, 6, 376, 7}, {7, 7, 377, 8}, {6, 8, 378, 336}, {7, 336, 377, 337}, {8, 337, 376, 338}};
}

TEST_F(X11WindowTest, WindowRegionBecomesTheShapeRectangles) {
  const Window window = Create({50, 50, 433, 393});
  const std::vector<Rect> region = RoundedRegion();

  backend_->set_shape(window, std::span<const Rect>(region));
  Settle();
  EXPECT_THAT(ShapeOf(window), ElementsAreArray(region));

  // Clearing the shape leaves the server's default bounding shape, which covers the whole 383 by
  // 343 window.
  backend_->set_shape(window, std::nullopt);
  Settle();
  EXPECT_THAT(ShapeOf(window), ElementsAre(Rect{0, 0, 383, 343}));

  // An empty list is different from nullopt: the window gets a shape with no rectangles at all.
  backend_->set_shape(window, std::span<const Rect>());
  Settle();
  EXPECT_TRUE(ShapeOf(window).empty());
}

TEST_F(X11WindowTest, ShapeCutsThePointerOffTheRemovedCorners) {
  const Window window = Create({50, 50, 433, 393});
  const std::vector<Rect> region = RoundedRegion();
  backend_->set_shape(window, std::span<const Rect>(region));
  Settle();
  // Earlier facts are dropped so that only the two moves below are counted.
  sink_.facts.clear();
  // Window-local 2, 2 lies above the first band, which starts at y 6, so this motion is not the
  // window's. Every moved fact must therefore be the second motion, at screen 150, 150.
  MovePointer(50 + 2, 50 + 2);  // cut away: the root gets this motion
  MovePointer(50 + 100, 50 + 100);
  const std::vector<Fact> moved = sink_.Of(FactKind::moved);
  ASSERT_FALSE(moved.empty());
  for (const Fact& fact : moved) EXPECT_EQ(fact.screen, (Point{150, 150}));
}

TEST_F(X11WindowTest, IconsAreStoredAsStraightAlphaEntries) {
  const Window window = Create({50, 50, 250, 250});
  // premultiplied: half-transparent red, opaque green, transparent, opaque blue
  const std::array<std::uint32_t, 4> big{0x80400000, 0xFF00FF00, 0x00000000, 0xFF0000FF};
  const std::array<std::uint32_t, 1> small{0xFFFFFFFF};
  // The property holds the big icon's width, height and pixels, then the small icon's.
  // Premultiplied red 0x40 at alpha 0x80 is un-premultiplied to 0x80, transparent stays 0, and
  // opaque pixels are unchanged.
  backend_->set_icons(window, PixelView{big.data(), 2, 2, 8}, PixelView{small.data(), 1, 1, 4});
  Settle();
  std::vector<unsigned long> icon;
  for (long value : observer_->Longs(Native(window), "_NET_WM_ICON", XA_CARDINAL)) {
    icon.push_back(static_cast<unsigned long>(value) & 0xFFFFFFFFul);  // Xlib sign-extends
  }
  EXPECT_THAT(icon, ElementsAre(2, 2, 0x80800000, 0xFF00FF00, 0, 0xFF0000FF, 1, 1, 0xFFFFFFFF));

  // Empty views on both sides remove the property entirely.
  backend_->set_icons(window, {}, {});
  Settle();
  EXPECT_TRUE(observer_->Longs(Native(window), "_NET_WM_ICON", XA_CARDINAL).empty());
}

TEST_F(X11WindowTest, EverySizeOfTheBigIconIsAnEntryAndTheSmallOneOnlyAddsANewSize) {
  const Window window = Create({50, 50, 250, 250});
  const std::array<std::uint32_t, 4> two{0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  const std::array<std::uint32_t, 1> one{0xFF000000};
  const std::array<std::uint32_t, 9> three{};
  const PixelView at_two{two.data(), 2, 2, 8};
  const PixelView at_one{one.data(), 1, 1, 4};
  const PixelView at_three{three.data(), 3, 3, 12};
  const auto sizes = [&] {
    std::vector<std::pair<long, long>> found;
    const std::vector<long> icon = observer_->Longs(Native(window), "_NET_WM_ICON", XA_CARDINAL);
    // Each entry is width, height, then width × height pixels. For example, entries of 2×2 then
    // 3×3 start at index 0 and at index 6.
    for (std::size_t i = 0; i + 2 <= icon.size(); i += 2 + icon[i] * icon[i + 1]) {
      found.emplace_back(icon[i], icon[i + 1]);
    }
    return found;
  };
  struct Case {
    const char* name;
    std::vector<PixelView> big;
    PixelView small;
    std::vector<std::pair<long, long>> entries;
  };
  // Big sizes keep the order given. The small icon is appended only when no big entry has its
  // size, so in the second case it adds nothing.
  const Case cases[] = {
      {"sizes in order, then the small", {at_two, at_three}, at_one, {{2, 2}, {3, 3}, {1, 1}}},
      {"the small's size is there already", {at_two, at_one}, at_one, {{2, 2}, {1, 1}}},
      {"the small alone", {}, at_one, {{1, 1}}},
      {"none", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_->set_icon_sizes(window, c.big, c.small);
    Settle();
    EXPECT_EQ(sizes(), c.entries);
  }
  // The pixels of each size are its own.
  backend_->set_icon_sizes(window, std::vector<PixelView>{at_one, at_two}, {});
  Settle();
  std::vector<unsigned long> icon;
  for (long value : observer_->Longs(Native(window), "_NET_WM_ICON", XA_CARDINAL)) {
    icon.push_back(static_cast<unsigned long>(value) & 0xFFFFFFFFul);
  }
  EXPECT_THAT(icon,
              ElementsAre(1, 1, 0xFF000000, 2, 2, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF));
}

TEST_F(X11WindowTest, CallsOnUnknownOrDestroyedWindowsDoNothing) {
  const Window window = Create({50, 50, 250, 250});
  const ::Window native = Native(window);
  backend_->destroy_window(window);
  Settle();
  // kNoWindow is refused as a handle to create.
  EXPECT_FALSE(backend_->create_window(platform::os::kNoWindow, NativeWindowDescription()));
  backend_->set_geometry(window, {0, 0, 10, 10});
  backend_->set_visible(window, true, true);
  backend_->set_topmost(window, true);
  backend_->set_shape(window, std::nullopt);
  backend_->begin_move_size(window, platform::os::MoveSizeEdge::move, {0, 0});
  Settle();
  // After destruction, the handle maps to no X window, and every call above must have been
  // ignored.
  EXPECT_EQ(backend_->native_id(window), 0u);
  XWindowAttributes attributes{};
  // A zero status shows the server no longer knows the X window.
  EXPECT_EQ(XGetWindowAttributes(observer_->display(), native, &attributes), 0)
      << "the X window outlived its desktop window";
}

TEST_F(X11WindowTest, AWindowHandleCannotBeCreatedTwice) {
  const Window window = Create({50, 50, 250, 250});
  NativeWindowDescription description;
  description.bounds = {0, 0, 10, 10};
  // A handle already in use is refused, and the existing window's geometry stays as created.
  EXPECT_FALSE(backend_->create_window(window, description));
  EXPECT_EQ(RootGeometry(window), (Rect{50, 50, 250, 250}));
}

}  // namespace
}  // namespace x11_testing
