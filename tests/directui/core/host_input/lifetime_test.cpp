// Elements that go away while the host is busy with them: destroyed, or released altogether, by
// their own handlers, with a mnemonic or a timer still registered, or with posted events still
// on their way. Input comes from the headless display, as a person gives it.
#include <memory>

#include <gmock/gmock.h>

#include "directui/core/element/element_delivery.h"
#include "input_fixture.h"
#include "platform/os/virtual_keys.h"

namespace directui::input_testing {
namespace {

using ::testing::IsEmpty;

// How a handler lets go of its own element.
enum class Ending {
  destroyed,            // Destroy, the object stays
  destroyed_and_freed,  // Destroy, then the object is released
  freed,                // released without Destroy
};

struct EndingCase {
  const char* name;
  Ending ending;
};

constexpr EndingCase kEndings[] = {{"destroyed", Ending::destroyed},
                                   {"destroyed and freed", Ending::destroyed_and_freed},
                                   {"freed", Ending::freed}};

// An element that ends itself, as the test says, when its class handler gets `fatal`.
class Doomed : public Probe {
 public:
  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override {
    const LRESULT answer = Probe::HandleMessage(element, message, wparam, lparam);
    if (message == fatal && end) {
      // A copy, and nothing after it: the call may release this very element.
      const std::function<void()> ending = end;
      ending();
    }
    return answer;
  }
  std::uint32_t fatal = 0;
  std::function<void()> end;
};

class LifetimeTest : public InputTest {
 protected:
  // A button-like element at (20, 40, 50, 30) that ends itself on `fatal`; its bound handler
  // must never run after that.
  Doomed* MakeDoomed(std::uint32_t fatal, Ending ending) {
    owner = std::make_unique<Doomed>();
    Doomed* doomed = owner.get();
    EXPECT_NE(doomed->Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
    doomed->SetToolTip("tip");
    doomed->fatal = fatal;
    doomed->end = [this, doomed, ending] {
      if (ending != Ending::freed) doomed->Destroy();
      if (ending != Ending::destroyed) owner.reset();
    };
    doomed->BindEvent(fatal,
                      [this](RoutineArg, RoutineArg, RoutineArg, RoutineArg) { ++bound_calls; });
    return doomed;
  }

  void PointerTo(int x, int y) { InputTest::PointerTo(x, y); }
  void ClickAt(int x, int y) {
    display.click({kOrigin.x + x, kOrigin.y + y});
    Pump();
  }

  std::unique_ptr<Doomed> owner;
  int bound_calls = 0;
};

TEST_F(LifetimeTest, AnElementEndedByItsOwnClickEndsTheClickQuietly) {
  for (const EndingCase& c : kEndings) {
    SCOPED_TRACE(c.name);
    Attach();
    Probe other;
    ASSERT_NE(other.Create(host.window, MakeRectF(200, 40, 50, 30), 2), nullptr);
    const Doomed* doomed = MakeDoomed(EXM_CLICK, c.ending);
    PointerTo(30, 50);
    notified.clear();
    ClickAt(30, 50);
    EXPECT_EQ(bound_calls, 0);
    // The click routine hears of no element that is gone.
    for (const Notified& n : Calls("click")) {
      EXPECT_NE(n.element, reinterpret_cast<RoutineArg>(doomed));
    }
    EXPECT_EQ(host.hovered_element, nullptr);
    EXPECT_EQ(host.pressed_element, nullptr);
    EXPECT_EQ(host.focused_element, nullptr);
    EXPECT_EQ(desktop.capture(), os::Window{});
    // The host goes on: the next element is entered and clicked as usual.
    PointerTo(210, 50);
    ClickAt(210, 50);
    EXPECT_EQ(other.Count(EXM_MOUSEENTER), 1);
    EXPECT_EQ(other.Count(EXM_CLICK), 1);
    owner.reset();
    desktop.destroy_window(window);
    window = {};
  }
}

TEST_F(LifetimeTest, AnElementEndedByItsOwnMouseEnterGetsNoRoutineAndNoTooltip) {
  for (const EndingCase& c : kEndings) {
    SCOPED_TRACE(c.name);
    Attach();
    const Doomed* doomed = MakeDoomed(EXM_MOUSEENTER, c.ending);
    notified.clear();
    PointerTo(30, 50);
    EXPECT_EQ(bound_calls, 0);
    for (const Notified& n : Calls("enter")) {
      EXPECT_NE(n.element, reinterpret_cast<RoutineArg>(doomed));
    }
    EXPECT_EQ(host.hovered_element, nullptr);
    EXPECT_TRUE(host.tooltip.text.empty());
    // Moving on and pressing where it was finds bare background.
    PointerTo(35, 55);
    ClickAt(35, 55);
    EXPECT_EQ(host.pressed_element, nullptr);
    owner.reset();
    desktop.destroy_window(window);
    window = {};
  }
}

TEST_F(LifetimeTest, AnElementEndedByTheKeyThatClicksItEndsTheKeyQuietly) {
  for (const EndingCase& c : kEndings) {
    SCOPED_TRACE(c.name);
    Attach();
    Doomed* doomed = MakeDoomed(EXM_CLICK, c.ending);
    host.SetFocusElement(doomed, true);
    ASSERT_EQ(host.focused_element, doomed);
    notified.clear();
    display.give_focus(window);
    display.type_key(os::VK_RETURN, "\r");
    Pump();
    EXPECT_EQ(bound_calls, 0);
    EXPECT_THAT(Calls("click"), IsEmpty());
    EXPECT_EQ(host.focused_element, nullptr);
    EXPECT_EQ(host.keyboard_focus_element, nullptr);
    owner.reset();
    desktop.destroy_window(window);
    window = {};
  }
}

TEST_F(LifetimeTest, TheMnemonicOfAnEndedElementGoesWithIt) {
  for (const bool destroy_first : {true, false}) {
    SCOPED_TRACE(destroy_first ? "destroyed" : "released");
    Attach();
    auto save = std::make_unique<Probe>();
    ASSERT_NE(save->Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
    ASSERT_EQ(desktop.send_message(window, EXM_SETHOTKEY, save->HandleParam(), 's'), 1);
    ASSERT_EQ(host.hotkeys.size(), 1u);
    if (destroy_first) save->Destroy();
    save.reset();
    EXPECT_THAT(host.hotkeys, IsEmpty());
    // Alt+S now clicks nothing and is passed on to the window.
    notified.clear();
    display.give_focus(window);
    display.press_key(os::VK_MENU);
    display.type_key('S', "s");
    display.release_key(os::VK_MENU);
    Pump();
    EXPECT_THAT(Calls("click"), IsEmpty());
    EXPECT_EQ(ReachedCount(os::WM_SYSCHAR), 1);
    // A handle that is no live element is refused a mnemonic.
    EXPECT_EQ(desktop.send_message(window, EXM_SETHOTKEY, 12345, 's'), 0);
    desktop.destroy_window(window);
    window = {};
  }
}

TEST_F(LifetimeTest, AnElementTimerStopsWithDestroyAndNeverReachesALaterCreation) {
  Attach();
  Probe ticking;
  ASSERT_NE(ticking.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  SetElementTimer(host.window, &ticking, 10);
  Advance(10);
  ASSERT_EQ(ticking.Count(os::WM_TIMER), 1);
  ticking.Destroy();
  // The same object made again, at the same address, asked for no timer.
  ASSERT_NE(ticking.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  ticking.received.clear();
  Advance(10);
  Advance(10);
  EXPECT_EQ(ticking.Count(os::WM_TIMER), 0);
  EXPECT_FALSE(desktop.kill_timer(window, ticking.HandleParam())) << "the timer is gone";
}

TEST_F(LifetimeTest, AnEventPostedToAnElementEndedBeforeDeliveryIsDropped) {
  for (const bool created_again : {false, true}) {
    SCOPED_TRACE(created_again ? "created again at the same address" : "destroyed");
    Attach();
    Probe target;
    ASSERT_NE(target.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
    int bound = 0;
    target.BindEvent(EXM_CLICK, [&](RoutineArg, RoutineArg, RoutineArg, RoutineArg) { ++bound; });
    ASSERT_TRUE(target.PostEvent(EXM_CLICK, 0, 0));
    target.Destroy();
    if (created_again) {
      ASSERT_NE(target.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
      target.BindEvent(EXM_CLICK, [&](RoutineArg, RoutineArg, RoutineArg, RoutineArg) { ++bound; });
    }
    target.received.clear();
    Pump();
    EXPECT_EQ(target.Count(EXM_CLICK), 0);
    EXPECT_EQ(bound, 0);
    target.Destroy();
    desktop.destroy_window(window);
    window = {};
  }
}

TEST_F(LifetimeTest, EventsStillQueuedWhenTheHostLetsGoAreFreedNotPassedOn) {
  Attach();
  Probe target;
  ASSERT_NE(target.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  ASSERT_TRUE(target.PostEvent(EXM_CLICK, 0, 0));
  target.Invalidate();
  // The host lets go while the window lives on: nothing may reach the window's own procedure
  // carrying what only the host knows how to free (the sanitizer build sees a leak otherwise).
  host.Detach();
  Pump();
  EXPECT_EQ(ReachedCount(EXM_DELIVER), 0);
  EXPECT_EQ(ReachedCount(EXM_INVALIDATE), 0);
  EXPECT_EQ(target.Count(EXM_CLICK), 0);
}

TEST_F(LifetimeTest, AQuitTakenByTheHostsCleanUpIsPostedAgain) {
  Attach();
  Probe target;
  ASSERT_NE(target.Create(host.window, MakeRectF(20, 40, 50, 30), 2), nullptr);
  target.Invalidate();
  desktop.post_quit_message(3);
  desktop.destroy_window(window);
  window = {};
  os::Message message;
  ASSERT_TRUE(desktop.peek_message(message, {}, 0, 0, os::PM_REMOVE));
  EXPECT_EQ(message.message, os::WM_QUIT);
  EXPECT_EQ(message.wparam, 3u);
}

}  // namespace
}  // namespace directui::input_testing
