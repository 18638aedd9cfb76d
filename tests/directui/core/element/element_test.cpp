/*
 * Exercises an element on a single thread against the TestHost: creation, linking into the host's
 * root list, painting and composing into the window, visibility, disabling and focus, moving and
 * resizing, update suspension, destruction and property setters. Each test creates ProbeElements,
 * which record every message their class handler gets. Where delivery is queued, the test calls
 * host.Pump() and then checks the recorded codes, the host's counters and invalidated areas, and
 * the pixels the window shows. Pixel checks compare the probe's paint colour with kBackground at
 * points chosen just inside or just outside an element's bounds.
 */
#include <gtest/gtest.h>

#include "directui/core/element/element_kinds.h"
#include "test_host.h"

namespace directui {
namespace {

using element_testing::kBackground;
using element_testing::ProbeElement;
using element_testing::Screen;
using element_testing::TestHost;
namespace os = platform::os;

// Each test gets a fresh screen and a 100 by 80 host window, which the host's destructor tears
// down after the test's elements.
class ElementTest : public ::testing::Test {
 protected:
  Screen screen;
  TestHost host{screen, 100, 80};
};

TEST_F(ElementTest, CreationLinksPaintsAndComposes) {
  ProbeElement element(0xFF00FF00);
  // Created as a root of the host window, with kind label and focusable set to 0, which the checks
  // below read back.
  Element* handle = element.Create(host.window, MakeRectF(10, 20, 30, 15),
                                   {.parent = HostWindow{}, .kind = kKindLabel, .focusable = 0});
  ASSERT_EQ(handle, &element);
  EXPECT_EQ(element.GetHandle(), &element);
  EXPECT_EQ(element.GetWindow(), host.window);
  EXPECT_EQ(element.GetParent(), nullptr);
  EXPECT_EQ(element.host, &host);
  EXPECT_EQ(host.first_root, &element);
  EXPECT_EQ(host.last_root, &element);
  EXPECT_EQ(element.alpha, 255);
  // A new element starts fully opaque and with updates enabled.
  EXPECT_EQ(element.update_flag, 1);
  EXPECT_EQ(element.focusable, 0);
  EXPECT_EQ(element.kind, kKindLabel);
  EXPECT_EQ(element.canvas.width(), 30);
  EXPECT_EQ(element.canvas.height(), 15);
  // Codes() leaves out the disabled-alpha questions that composition asks, so only creation and
  // the first paint remain.
  EXPECT_EQ(element.Codes(), (std::vector<std::uint32_t>{os::WM_CREATE, os::WM_PAINT}));
  // WM_CREATE carries the canvas and its graphics.
  EXPECT_EQ(element.received[0].wparam, reinterpret_cast<WPARAM>(&element.canvas));
  EXPECT_EQ(element.received[0].lparam, reinterpret_cast<LPARAM>(element.canvas_graphics.get()));
  // The first paint reached the window at once.
  EXPECT_EQ(host.Shown(10, 20), 0xFF00FF00u);
  // Bounds (10, 20, 30, 15) cover x 10 to 39 and y 20 to 34. (39, 34) is the last pixel inside and
  // (40, 34) the first outside.
  EXPECT_EQ(host.Shown(39, 34), 0xFF00FF00u);
  EXPECT_EQ(host.Shown(40, 34), kBackground);
}

TEST_F(ElementTest, FocusableDefaultsToOneWhenNotGiven) {
  ProbeElement element;
  element.Create(host.window, MakeRectF(0, 0, 5, 5));
  EXPECT_EQ(element.focusable, 1);
}

TEST_F(ElementTest, SecondCreationThroughTheSameHandleChangesNothing) {
  ProbeElement element;
  ASSERT_EQ(element.Create(host.window, MakeRectF(10, 10, 20, 20)), &element);
  ProbeElement other;
  // A second root is created so the list links can be checked after the repeated creation.
  other.Create(host.window, MakeRectF(0, 0, 5, 5));
  const std::size_t messages = element.received.size();

  // Creating again through a live handle answers the same pointer but keeps the old bounds and
  // kind, sends no message and leaves the root list as it was.
  EXPECT_EQ(
      element.Create(host.window, MakeRectF(50, 50, 8, 8), {.parent = HostWindow{}, .kind = 9}),
      &element);
  EXPECT_EQ(element.bounds, MakeRectF(10, 10, 20, 20));
  EXPECT_EQ(element.kind, 0);
  EXPECT_EQ(element.received.size(), messages);
  EXPECT_EQ(host.first_root, &element);
  EXPECT_EQ(host.last_root, &other);
  EXPECT_EQ(element.next_sibling, &other);
}

TEST_F(ElementTest, CreationIsRefusedWithoutAHostOrWithAParentOfAnotherHost) {
  ProbeElement nowhere;
  // The window handle 12345 carries no host property, so no host can be found and creation answers
  // null.
  EXPECT_EQ(nowhere.Create(HostWindow{&screen.desktop, os::Window{12345}}, MakeRectF(0, 0, 5, 5)),
            nullptr);
  ProbeElement not_created;
  ProbeElement orphan;
  // A parent that was never created cannot take a child.
  EXPECT_EQ(orphan.Create(&not_created, MakeRectF(0, 0, 5, 5)), nullptr);

  ProbeElement parent;
  parent.Create(host.window, MakeRectF(0, 0, 50, 50));
  // The window now names another host than the one the parent lives in.
  TestHost stranger(screen, 10, 10);
  // The window's property now points at another host record, so the parent's host and the window's
  // host differ.
  screen.desktop.set_prop(host.window.window, kWindowHostProperty, stranger.self_handle);
  ProbeElement child;
  EXPECT_EQ(child.Create(&parent, MakeRectF(1, 1, 5, 5)), nullptr);
  // The refused creation left nothing behind: no handle, no message, no link in the parent and no
  // canvas.
  EXPECT_EQ(child.handle, nullptr);
  EXPECT_TRUE(child.received.empty());
  EXPECT_EQ(parent.first_child, nullptr);
  EXPECT_TRUE(child.canvas.empty());

  // Refused once is not created: a later creation still works.
  screen.desktop.set_prop(host.window.window, kWindowHostProperty, host.self_handle);
  EXPECT_EQ(child.Create(&parent, MakeRectF(1, 1, 5, 5)), &child);
  EXPECT_EQ(parent.first_child, &child);
}

TEST_F(ElementTest, SetVisibleRaisesAnEventAndInvalidatesOnlyOnAChange) {
  struct Case {
    int initial;
    int given;
    std::vector<std::uint32_t> events;
    std::size_t invalidations;
  };
  // Each row is initial value, value given, expected events, and expected invalidation count. Only
  // the two rows that change the value raise an event and invalidate once.
  const Case cases[] = {
      {1, 1, {}, 0},
      {0, 0, {}, 0},
      {1, 0, {EXM_HIDE}, 1},
      {0, 1, {EXM_SHOW}, 1},
  };
  for (const Case& c : cases) {
    ProbeElement element;
    element.Create(host.window, MakeRectF(5, 5, 10, 10),
                   {.parent = HostWindow{}, .visible = c.initial});
    // Pumping first, then clearing, keeps creation's paints and invalidations out of the counts.
    host.Pump();
    element.received.clear();
    host.invalidated.clear();
    EXPECT_EQ(element.SetVisible(c.given), c.given);
    host.Pump();
    EXPECT_EQ(element.Codes(), c.events) << c.initial << " -> " << c.given;
    EXPECT_EQ(host.invalidated.size(), c.invalidations) << c.initial << " -> " << c.given;
    // Destroyed each round so the next case starts with only its own element in the host.
    element.Destroy();
  }
}

TEST_F(ElementTest, HidingRecomposesTheAreaWithoutTheElement) {
  ProbeElement element(0xFFFFFFFF);
  element.Create(host.window, MakeRectF(5, 5, 10, 10));
  // The white element covers (7, 7) at first. After hiding and pumping, the background shows there
  // again.
  ASSERT_EQ(host.Shown(7, 7), 0xFFFFFFFFu);
  element.SetVisible(0);
  host.Pump();
  EXPECT_EQ(host.Shown(7, 7), kBackground);
}

TEST_F(ElementTest, DisablingTheFocusedElementClearsTheFocusThenDeliversKillFocusAndLeave) {
  ProbeElement element;
  element.Create(host.window, MakeRectF(5, 5, 10, 10));
  host.focused_element = &element;
  element.received.clear();

  // The host's focus is cleared inside SetDisabled, before any pump. The query, kill-focus and
  // leave messages only arrive once the queue is handled.
  EXPECT_EQ(element.SetDisabled(1), 1);
  EXPECT_EQ(host.focused_element, nullptr);
  host.Pump();
  EXPECT_EQ(element.Codes(),
            (std::vector<std::uint32_t>{EXM_QUERYFOCUS, EXM_KILLFOCUS, EXM_MOUSELEAVE}));

  // The same value again does nothing.
  element.received.clear();
  element.SetDisabled(1);
  host.Pump();
  EXPECT_TRUE(element.received.empty());
}

TEST_F(ElementTest, DisablingAnElementWithoutFocusOnlyDeliversLeave) {
  ProbeElement element;
  ProbeElement focused;
  element.Create(host.window, MakeRectF(5, 5, 10, 10));
  focused.Create(host.window, MakeRectF(20, 5, 10, 10));
  // Focus belongs to another element, so disabling this one must leave it alone and send no
  // kill-focus.
  host.focused_element = &focused;
  element.received.clear();
  element.SetDisabled(1);
  host.Pump();
  EXPECT_EQ(host.focused_element, &focused);
  EXPECT_EQ(element.Codes(), (std::vector<std::uint32_t>{EXM_QUERYFOCUS, EXM_MOUSELEAVE}));
}

TEST_F(ElementTest, HasFocusAsksTheElementBeforeTheHost) {
  struct Case {
    LRESULT answer;
    bool host_focus;
    int expected;
  };
  // Each row is the element's answer to the focus query, whether the host focuses it, and the
  // result. -1 leaves the decision to the host. 1 counts as focused. 0 and 7 both give 0, even
  // when the host holds the focus.
  const Case cases[] = {{-1, true, 1}, {-1, false, 0}, {1, false, 1}, {0, true, 0}, {7, true, 0}};
  for (const Case& c : cases) {
    ProbeElement element;
    element.Create(host.window, MakeRectF(5, 5, 10, 10));
    element.focus_answer = c.answer;
    host.focused_element = c.host_focus ? &element : nullptr;
    EXPECT_EQ(element.HasFocus(), c.expected) << c.answer << " " << c.host_focus;
    host.focused_element = nullptr;
    element.Destroy();
  }
}

TEST_F(ElementTest, MovingAParentShiftsEveryDescendantWithoutAMessage) {
  ProbeElement parent;
  ProbeElement child;
  ProbeElement grandchild;
  parent.Create(host.window, MakeRectF(10, 10, 60, 50));
  child.Create(&parent, MakeRectF(15, 20, 30, 20));
  grandchild.Create(&child, MakeRectF(20, 25, 5, 5));
  host.Pump();
  child.received.clear();
  grandchild.received.clear();
  parent.received.clear();
  // The pixel pointer is kept to show that a move without a size change reuses the same canvas.
  const auto* canvas_pixels = parent.canvas.pixels();

  // The offset is (+3, -3). The child moves from (15, 20) to (18, 17) and the grandchild from (20,
  // 25) to (23, 22), with no message to either.
  parent.Move({.x = 13, .y = 7});
  host.Pump();
  EXPECT_EQ(parent.bounds, MakeRectF(13, 7, 60, 50));
  EXPECT_EQ(parent.previous_bounds, MakeRectF(10, 10, 60, 50));
  EXPECT_EQ(child.bounds, MakeRectF(18, 17, 30, 20));
  EXPECT_EQ(grandchild.bounds, MakeRectF(23, 22, 5, 5));
  EXPECT_TRUE(child.received.empty());
  EXPECT_TRUE(grandchild.received.empty());
  // Same size: the canvas stays; the element only hears that its bounds changed.
  EXPECT_EQ(parent.canvas.pixels(), canvas_pixels);
  EXPECT_EQ(parent.Codes(), (std::vector<std::uint32_t>{EXM_BOUNDSCHANGED}));
  // (11, 57) lay inside the old area, y 10 to 59, but is below the new one, y 7 to 56, so the
  // background returns there. (13, 7) is the new top-left corner.
  EXPECT_EQ(host.Shown(11, 57), kBackground);
  EXPECT_EQ(host.Shown(13, 7), 0xFFFF0000u);
}

TEST_F(ElementTest, ResizingRemakesTheCanvasAndRepaints) {
  ProbeElement element;
  element.Create(host.window, MakeRectF(10, 10, 20, 20));
  element.received.clear();
  // Only the size changes, so x and y stay at 10.
  element.Move({.width = 40, .height = 25});
  ASSERT_EQ(element.Codes(),
            (std::vector<std::uint32_t>{EXM_SIZE, os::WM_PAINT, EXM_BOUNDSCHANGED}));
  // EXM_SIZE carries the new width in wparam and the new height in lparam.
  EXPECT_EQ(element.received[0].wparam, 40u);
  EXPECT_EQ(element.received[0].lparam, 25);
  EXPECT_EQ(element.canvas.width(), 40);
  EXPECT_EQ(element.canvas.height(), 25);
  // (49, 34) is the last pixel of the new 40 by 25 area, at 10 + 39 and 10 + 24.
  EXPECT_EQ(host.Shown(49, 34), 0xFFFF0000u);
}

TEST_F(ElementTest, MoveKeepsCoordinatesNotGivenAsWholePixelsAndIgnoresNoChange) {
  ProbeElement element;
  element.Create(host.window, RectF{10.5f, 20.75f, 30, 15});
  // Only x is given. The y value of 20.75 becomes 20, so coordinates not given are kept as whole
  // pixels.
  element.Move({.x = 12});
  EXPECT_EQ(element.bounds, (RectF{12, 20, 30, 15}));

  element.received.clear();
  const int requests = host.bounds_requests;
  // Each of these calls names the current bounds, so nothing is requested from the host and no
  // message is sent.
  element.SetLeft(12);
  element.SetRect(RectF{12, 20, 30, 15});
  element.Move({});
  EXPECT_EQ(host.bounds_requests, requests);
  EXPECT_TRUE(element.received.empty());

  EXPECT_EQ(element.SetTop(3), 3);
  EXPECT_EQ(element.SetWidth(8), 8);
  EXPECT_EQ(element.SetHeight(9), 9);
  // Called with no argument, SetRect answers the current bounds after the three single-side
  // setters.
  EXPECT_EQ(element.SetRect(), (RectF{12, 3, 8, 9}));
}

TEST_F(ElementTest, MoveAsksAgainWhileTheHostIsBusyAndHandlesMessagesMeanwhile) {
  ProbeElement element;
  element.Create(host.window, MakeRectF(10, 10, 20, 20));
  // While busy, the host answers a redrawing bounds request with 0, which makes Move ask again.
  host.busy = 1;
  // Only a message the window's thread handles while Move waits can end the busy state.
  host.clear_busy_on = os::WM_USER + 5;
  // The clearing message is queued before Move, so it can only be handled by Move's own message
  // handling while it waits.
  screen.desktop.post_message(host.window.window, os::WM_USER + 5, 0, 0);
  element.received.clear();
  const int requests = host.bounds_requests;

  element.Move({.x = 30});
  EXPECT_EQ(host.busy, 0);
  // Two requests are counted: the refused one, and the one made again after the busy state ended.
  EXPECT_EQ(host.bounds_requests - requests, 2);
  EXPECT_EQ(element.Count(EXM_BOUNDSCHANGED), 2);
  // The element now spans x 30 to 49, so (45, 15) shows it and its old area at (12, 15) shows the
  // background.
  EXPECT_EQ(host.Shown(45, 15), 0xFFFF0000u);
  EXPECT_EQ(host.Shown(12, 15), kBackground);
}

TEST_F(ElementTest, MoveWithoutRedrawIsAnsweredAtOnceEvenWhenBusy) {
  ProbeElement element;
  element.Create(host.window, MakeRectF(10, 10, 20, 20));
  host.busy = 1;
  const int requests = host.bounds_requests;
  // Without redraw, the host answers 1 at once whatever the busy state, so one request is enough.
  element.Move({.x = 30, .redraw = false});
  EXPECT_EQ(host.bounds_requests - requests, 1);
  EXPECT_EQ(element.bounds.x, 30);
}

TEST_F(ElementTest, AnUpdateFlagOfZeroKeepsPaintsInTheCanvas) {
  ProbeElement element(0xFF0000FF);
  element.Create(host.window, MakeRectF(10, 10, 20, 20));
  // From here on, paints stay in the element's canvas: the canvas turns yellow while the window
  // keeps the old blue and nothing is invalidated.
  element.SuspendUpdates();
  host.invalidated.clear();
  element.colour = 0xFFFFFF00;
  element.Repaint();
  host.Pump();
  EXPECT_TRUE(host.invalidated.empty());
  EXPECT_EQ(element.canvas.get_pixel(5, 5), 0xFFFFFF00u);
  EXPECT_EQ(host.Shown(15, 15), 0xFF0000FFu);

  element.ResumeUpdates();
  // After updates resume, the repaint reaches the window with no pump.
  element.Repaint();
  EXPECT_EQ(host.Shown(15, 15), 0xFFFFFF00u);
}

TEST_F(ElementTest, APaintWithoutUpdateOrOfAHiddenElementIsNotPushed) {
  ProbeElement element(0xFF0000FF);
  element.Create(host.window, MakeRectF(10, 10, 20, 20));
  host.invalidated.clear();
  // Neither a paint with update false nor a paint while hidden pushes anything to the host.
  element.Paint(false);
  element.visible = 0;
  element.Paint(true);
  host.Pump();
  EXPECT_TRUE(host.invalidated.empty());
}

TEST_F(ElementTest, DestroyTakesChildrenFirstAndReleasesEverything) {
  ProbeElement parent(0xFFFFFFFF);
  ProbeElement child;
  ProbeElement grandchild;
  ProbeElement sibling;
  parent.Create(host.window, MakeRectF(10, 10, 60, 50));
  child.Create(&parent, MakeRectF(15, 20, 30, 20));
  grandchild.Create(&child, MakeRectF(20, 25, 5, 5));
  sibling.Create(host.window, MakeRectF(80, 0, 5, 5));
  // The bound WM_DESTROY routine must not run when the element is destroyed; only the class
  // handler sees the message.
  parent.BindEvent(os::WM_DESTROY, [](RoutineArg) { ADD_FAILURE() << "bound handler ran"; });
  host.focused_element = &child;
  host.hovered_element = &grandchild;
  // Every host reference points into the destroyed subtree, so each one must be cleared, and
  // pressed_state reset to 0.
  host.pressed_element = &parent;
  host.pressed_state = 1;
  host.keyboard_focus_element = &child;
  std::vector<ProbeElement*> order;
  for (ProbeElement* e : {&parent, &child, &grandchild}) e->received.clear();

  parent.Destroy();
  // Each element of the subtree gets exactly one WM_DESTROY, and all their state is released.
  EXPECT_EQ(grandchild.Codes(), (std::vector<std::uint32_t>{os::WM_DESTROY}));
  EXPECT_EQ(child.Codes(), (std::vector<std::uint32_t>{os::WM_DESTROY}));
  EXPECT_EQ(parent.Codes(), (std::vector<std::uint32_t>{os::WM_DESTROY}));
  for (ProbeElement* e : {&parent, &child, &grandchild}) {
    EXPECT_EQ(e->handle, nullptr);
    EXPECT_EQ(e->host, nullptr);
    EXPECT_TRUE(e->canvas.empty());
    EXPECT_TRUE(e->event_table.empty());
    EXPECT_EQ(e->bounds, RectF{});
  }
  EXPECT_EQ(host.first_root, &sibling);
  EXPECT_EQ(host.last_root, &sibling);
  EXPECT_EQ(sibling.previous_sibling, nullptr);
  EXPECT_EQ(host.focused_element, nullptr);
  EXPECT_EQ(host.hovered_element, nullptr);
  EXPECT_EQ(host.pressed_element, nullptr);
  EXPECT_EQ(host.pressed_state, 0);
  EXPECT_EQ(host.keyboard_focus_element, nullptr);

  // The area it covered is recomposed from its old bounds, though they are cleared now.
  host.Pump();
  EXPECT_EQ(host.Shown(12, 12), kBackground);

  // A destroyed element can be created again; destroying it twice does nothing.
  parent.Destroy();
  EXPECT_EQ(parent.Create(host.window, MakeRectF(1, 1, 4, 4)), &parent);
  EXPECT_EQ(host.last_root, &parent);
}

TEST_F(ElementTest, AnInvalidationPostedBeforeAMoveStillNamesTheAreaAtThatTime) {
  ProbeElement element(0xFFFFFFFF);
  element.Create(host.window, MakeRectF(10, 10, 20, 20));
  host.invalidated.clear();
  element.Invalidate();
  // The bounds are overwritten directly, after the invalidation was queued but before it is
  // handled.
  element.bounds = MakeRectF(50, 50, 5, 5);
  host.Pump();
  ASSERT_EQ(host.invalidated.size(), 1u);
  // The handled area is the one at the time of Invalidate, so the old position gets recomposed.
  EXPECT_EQ(host.invalidated[0], MakeRectF(10, 10, 20, 20));
}

TEST_F(ElementTest, PropertiesAnswerTheirValueAndKeepItWhenNotGiven) {
  ProbeElement element;
  element.Create(host.window, MakeRectF(10, 10, 20, 20));
  EXPECT_EQ(element.SetTag("abc"), "abc");
  // Calling a setter with no argument answers the stored value and changes nothing.
  EXPECT_EQ(element.SetTag(), "abc");
  EXPECT_EQ(element.SetToolTip("tip"), "tip");
  EXPECT_EQ(element.SetToolTip(), "tip");
  EXPECT_EQ(element.SetCursor(os::CursorShape::hand), os::CursorShape::hand);
  EXPECT_EQ(element.SetCursor(), os::CursorShape::hand);
  EXPECT_EQ(element.SetFocusable(0), 0);
  EXPECT_EQ(element.SetFocusable(), 0);
  // The first argument is answered by SetAnimation, and 60 is stored as the value
  // SetAnimationInterval answers.
  EXPECT_EQ(element.SetAnimation(4, 60), 4);
  EXPECT_EQ(element.SetAnimation(), 4);
  EXPECT_EQ(element.SetAnimationInterval(), 60);
  EXPECT_EQ(element.SetTransition(3), 3);
  EXPECT_EQ(element.SetTransition(), 3);
  EXPECT_EQ(element.GetSelf(), &element);

  element.received.clear();
  EXPECT_EQ(element.SetAlpha(100), 100);
  ASSERT_EQ(element.Count(EXM_ALPHACHANGED), 1);
  EXPECT_EQ(element.received[0].lparam, 100);
  EXPECT_EQ(element.SetAlpha(), 100);
  // 300 is clamped to 255.
  EXPECT_EQ(element.SetAlpha(300), 255);
}

TEST_F(ElementTest, ApplyingATooltipGoesToTheHost) {
  struct ToolTipHost : TestHost {
    using TestHost::TestHost;
    void SetElementToolTip(Element* element, const std::string* text) override {
      target = element;
      // A null text means the host should use the element's own tooltip, which is recorded here as
      // "(own)".
      shown = text != nullptr ? *text : "(own)";
    }
    Element* target = nullptr;
    std::string shown;
  };
  ToolTipHost tip_host(screen, 40, 40);
  ProbeElement element;
  element.Create(tip_host.window, MakeRectF(1, 1, 5, 5));
  // Without the second argument the text is only stored, and the host is never called.
  element.SetToolTip("stored only");
  EXPECT_EQ(tip_host.target, nullptr);
  element.SetToolTip("shown", true);
  EXPECT_EQ(tip_host.target, &element);
  EXPECT_EQ(tip_host.shown, "shown");
}

TEST_F(ElementTest, ReleasingACreatedElementLeavesTheHostWithoutReferencesToIt) {
  ProbeElement first;
  first.Create(host.window, MakeRectF(1, 1, 5, 5));
  ProbeElement child;
  {
    // middle is released at the end of this scope while still linked, focused, animated and parent
    // of child.
    ProbeElement middle;
    middle.Create(host.window, MakeRectF(10, 1, 20, 20));
    child.Create(&middle, MakeRectF(11, 2, 5, 5));
    host.focused_element = &middle;
    middle.SetAnimation(4, 60);
    middle.Paint(true);
  }
  // After the release, first is the only root, and nothing in the host or in child still points at
  // middle.
  EXPECT_EQ(host.first_root, &first);
  EXPECT_EQ(host.last_root, &first);
  EXPECT_EQ(first.next_sibling, nullptr);
  EXPECT_EQ(host.focused_element, nullptr);
  EXPECT_EQ(child.parent, nullptr);
  // Its transition timer went with it.
  host.Advance(300);
}

}  // namespace
}  // namespace directui
