// Keyboard input: Tab over the root elements, Enter and Space clicking the focused element,
// and mnemonics.
#include <gmock/gmock.h>

#include "input_fixture.h"
#include "platform/os/virtual_keys.h"

namespace directui::input_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds only a shorthand for a bare Tab key-down handed straight to the host through Key, with no
// modifier held; tests that need Shift go through the headless display instead.
class KeyboardTest : public InputTest {
 protected:
  // Sends just the WM_KEYDOWN for VK_TAB, with no matching key-up or character message.
  void Tab() { Key(os::WM_KEYDOWN, os::VK_TAB); }
};

// Of six roots only first and last can take the focus: label, hidden, disabled and caption are
// passed over. So four presses visit first, last, and then wrap round to first and last again.
TEST_F(KeyboardTest, TabCyclesOverTheRootElementsThatCanTakeTheFocus) {
  Attach();
  Probe label, first, hidden, disabled, caption, last;
  ASSERT_NE(label.Create(host.window, MakeRectF(0, 0, 10, 10), 3, 0), nullptr);
  ASSERT_NE(first.Create(host.window, MakeRectF(10, 0, 10, 10), 2), nullptr);
  ASSERT_NE(hidden.Create(host.window, MakeRectF(20, 0, 10, 10), 2), nullptr);
  ASSERT_NE(disabled.Create(host.window, MakeRectF(30, 0, 10, 10), 2), nullptr);
  ASSERT_NE(caption.Create(host.window, MakeRectF(40, 0, 10, 10), 1), nullptr);
  ASSERT_NE(last.Create(host.window, MakeRectF(50, 0, 10, 10), 8), nullptr);
  // The flags are set after Create, so the host judges them when Tab is pressed, not when the
  // element is made.
  hidden.visible = 0;
  disabled.disabled = 1;
  std::vector<Element*> order;
  for (int i = 0; i < 4; ++i) {
    Tab();
    order.push_back(host.focused_element);
  }
  EXPECT_THAT(order, ElementsAre(&first, &last, &first, &last));
  // Focus that comes by Tab is also recorded as keyboard focus, besides focused_element.
  EXPECT_EQ(host.keyboard_focus_element, &last);
  // First loses the focus on the second and the fourth press, hence two kill-focus messages.
  EXPECT_EQ(first.Count(EXM_KILLFOCUS), 2);
  // The set-focus message carries, as lparam, the element that had the focus before.
  EXPECT_EQ(last.Last(EXM_SETFOCUS)->lparam, Arg(&first));
  // Keyboard focus calls no focus or blur routine.
  EXPECT_THAT(notified, IsEmpty());
}

// Inner could take the focus but sits inside panel, and Tab searches only root elements, so
// nothing is found.
TEST_F(KeyboardTest, TabWithNoFocusableRootElementChangesNothing) {
  Attach();
  Probe panel, inner, caption;
  ASSERT_NE(panel.Create(host.window, MakeRectF(0, 0, 100, 100), 16, 0), nullptr);
  ASSERT_NE(inner.Create(&panel, MakeRectF(10, 10, 10, 10), 2), nullptr);
  ASSERT_NE(caption.Create(host.window, MakeRectF(40, 0, 10, 10), 1), nullptr);
  Tab();
  EXPECT_EQ(host.focused_element, nullptr);
  // From a focused child the search goes round the roots once and gives up.
  host.SetFocusElement(&inner);
  Tab();
  EXPECT_EQ(host.focused_element, &inner);
  // A search that finds nothing leaves the old focus alone, without even a kill-focus message.
  EXPECT_EQ(inner.Count(EXM_KILLFOCUS), 0);
}

// The search starts from the root holding the focused child and moves on to the next root, button.
TEST_F(KeyboardTest, TabFromAFocusedChildGoesToTheNextRootElement) {
  Attach();
  Probe panel, inner, button;
  ASSERT_NE(panel.Create(host.window, MakeRectF(0, 0, 100, 100), 16, 0), nullptr);
  ASSERT_NE(inner.Create(&panel, MakeRectF(10, 10, 10, 10), 2), nullptr);
  ASSERT_NE(button.Create(host.window, MakeRectF(140, 0, 10, 10), 2), nullptr);
  host.SetFocusElement(&inner);
  Tab();
  EXPECT_EQ(host.focused_element, &button);
}

// With nothing focused the first root is a candidate itself, so the search must not begin by
// stepping past it.
TEST_F(KeyboardTest, TabWithNothingFocusedCanLandOnTheFirstRootElement) {
  Attach();
  Probe only;
  ASSERT_NE(only.Create(host.window, MakeRectF(0, 0, 10, 10), 2), nullptr);
  Tab();
  EXPECT_EQ(host.focused_element, &only);
}

TEST_F(KeyboardTest, AFocusedElementThatTakesTheKeyKeepsIt) {
  Attach();
  Probe list, button;
  ASSERT_NE(list.Create(host.window, MakeRectF(0, 0, 10, 10), 8), nullptr);
  ASSERT_NE(button.Create(host.window, MakeRectF(10, 0, 10, 10), 2), nullptr);
  host.SetFocusElement(&list);
  // With a key_answer of 0 the focused element claims the keys it hears. The host then neither
  // moves the focus on Tab nor clicks on Enter, and both keys reach list as WM_KEYDOWN.
  list.key_answer = 0;
  Tab();
  Key(os::WM_KEYDOWN, os::VK_RETURN);
  EXPECT_EQ(host.focused_element, &list);
  EXPECT_EQ(list.Count(EXM_CLICK), 0);
  EXPECT_EQ(list.Count(os::WM_KEYDOWN), 2);
}

// One row per key: the key code sent, whether the button is disabled first, and whether a click is
// expected.
struct ClickKeyCase {
  const char* name;
  unsigned key;
  bool disabled;
  bool clicks;
};

class ClickKeys : public KeyboardTest, public ::testing::WithParamInterface<ClickKeyCase> {};

TEST_P(ClickKeys, ClickTheFocusedElement) {
  const ClickKeyCase& c = GetParam();
  Attach();
  Probe button;
  ASSERT_NE(button.Create(host.window, MakeRectF(0, 0, 10, 10), 2), nullptr);
  host.SetFocusElement(&button);
  // The focused element itself is disabled when the key arrives, and a disabled element is not
  // clicked.
  button.disabled = c.disabled ? 1 : 0;
  Key(os::WM_KEYDOWN, c.key);
  EXPECT_EQ(button.Count(EXM_CLICK), c.clicks ? 1 : 0);
  if (c.clicks) {
    // A click made from the keyboard carries 0 as wparam, where a mouse click carries the
    // element's own handle.
    EXPECT_EQ(button.Last(EXM_CLICK)->wparam, 0u);
    EXPECT_THAT(notified, ElementsAre(Expected("click", &button, 0, 0)));
  } else {
    EXPECT_THAT(notified, IsEmpty());
  }
}

// Enter and Space click, any other key does not, and Space on a disabled element does not either.
// The name lambda gives each case its test name, so names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ClickKeys,
                         ::testing::Values(ClickKeyCase{"Enter", os::VK_RETURN, false, true},
                                           ClickKeyCase{"Space", os::VK_SPACE, false, true},
                                           ClickKeyCase{"OtherKey", 'A', false, false},
                                           ClickKeyCase{"Disabled", os::VK_SPACE, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no focused element Enter clicks nothing and calls no routine.
TEST_F(KeyboardTest, EnterWithNothingFocusedClicksNothing) {
  Attach();
  Key(os::WM_KEYDOWN, os::VK_RETURN);
  EXPECT_THAT(notified, IsEmpty());
}

// registered is the character given with EXM_SETHOTKEY, and typed is the character that arrives in
// WM_SYSCHAR.
struct MnemonicCase {
  const char* name;
  std::uint32_t registered;
  WPARAM typed;
};

class Mnemonics : public KeyboardTest, public ::testing::WithParamInterface<MnemonicCase> {};

TEST_P(Mnemonics, AltAndTheLetterFireTheElementWhateverTheCase) {
  const MnemonicCase& c = GetParam();
  Attach();
  Probe start;
  ASSERT_NE(start.Create(host.window, MakeRectF(0, 0, 10, 10), 2), nullptr);
  // The mnemonic is set through a message to the window, with the element's handle as wparam and
  // the character as lparam. The answer 1 means it was accepted.
  ASSERT_EQ(desktop.send_message(window, EXM_SETHOTKEY, start.HandleParam(), c.registered), 1);
  // Bit 29 of a key message's lparam is the context bit that Win32 sets while Alt is held.
  const LPARAM alt = 1 << 29;
  Key(os::WM_SYSCHAR, c.typed, alt);
  EXPECT_EQ(start.Count(EXM_CLICK), 1);
  // Unlike Enter, a mnemonic click passes the typed character and the key lparam to the click
  // routine.
  EXPECT_THAT(notified,
              ElementsAre(Expected("click", &start, static_cast<RoutineArg>(c.typed), alt)));
  // A fired mnemonic is not passed on.
  EXPECT_EQ(ReachedCount(os::WM_SYSCHAR), 0);
}

// The match ignores case in both directions: lower to upper, upper to lower, and the same case.
INSTANTIATE_TEST_SUITE_P(Cases, Mnemonics,
                         ::testing::Values(MnemonicCase{"LowerTypedLower", 'q', 'q'},
                                           MnemonicCase{"LowerTypedUpper", 'q', 'Q'},
                                           MnemonicCase{"UpperTypedLower", 'Q', 'q'}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same mnemonic, given end to end through the headless display as a person would type Alt+Q.
TEST_F(KeyboardTest, AltQFromTheKeyboardFiresTheElement) {
  Attach();
  Probe start;
  ASSERT_NE(start.Create(host.window, MakeRectF(0, 0, 10, 10), 2), nullptr);
  host.SetHotkey(&start, 'q');
  // The window gets the keyboard focus first, so that the keys typed on the display are routed to
  // it.
  display.give_focus(window);
  Pump();
  display.press_key(os::VK_MENU);
  display.type_key('Q', "q");
  display.release_key(os::VK_MENU);
  Pump();
  EXPECT_EQ(start.Count(EXM_CLICK), 1);
}

// Three elements share 's'. Only the one that is shown and enabled is clicked, so a match that
// can't fire does not end the search.
TEST_F(KeyboardTest, AHiddenOrDisabledMatchIsSkipped) {
  Attach();
  Probe hidden, disabled, shown;
  ASSERT_NE(hidden.Create(host.window, MakeRectF(0, 0, 10, 10), 2), nullptr);
  ASSERT_NE(disabled.Create(host.window, MakeRectF(10, 0, 10, 10), 2), nullptr);
  ASSERT_NE(shown.Create(host.window, MakeRectF(20, 0, 10, 10), 2), nullptr);
  host.SetHotkey(&hidden, 's');
  host.SetHotkey(&disabled, 's');
  host.SetHotkey(&shown, 's');
  hidden.visible = 0;
  disabled.disabled = 1;
  Key(os::WM_SYSCHAR, 's');
  EXPECT_EQ(hidden.Count(EXM_CLICK), 0);
  EXPECT_EQ(disabled.Count(EXM_CLICK), 0);
  EXPECT_EQ(shown.Count(EXM_CLICK), 1);
  // No match at all: the character goes on to the window.
  Key(os::WM_SYSCHAR, 'x');
  EXPECT_EQ(ReachedCount(os::WM_SYSCHAR), 1);
  EXPECT_EQ(shown.Count(EXM_CLICK), 1);
}

// Label and disabled are skipped in both directions. Backwards from nothing gives last, middle,
// first and then wraps to last, and forward from last wraps to first.
TEST_F(KeyboardTest, ShiftTabGoesBackOverTheSameElements) {
  Attach();
  Probe label, first, disabled, middle, last;
  ASSERT_NE(label.Create(host.window, MakeRectF(0, 0, 10, 10), 3, 0), nullptr);
  ASSERT_NE(first.Create(host.window, MakeRectF(10, 0, 10, 10), 2), nullptr);
  ASSERT_NE(disabled.Create(host.window, MakeRectF(20, 0, 10, 10), 2), nullptr);
  ASSERT_NE(middle.Create(host.window, MakeRectF(30, 0, 10, 10), 2), nullptr);
  ASSERT_NE(last.Create(host.window, MakeRectF(40, 0, 10, 10), 8), nullptr);
  disabled.disabled = 1;
  display.give_focus(window);
  Pump();
  // Holds Shift, when asked, around a single Tab keystroke, then pumps and returns the new focus.
  const auto tab = [this](bool shift) {
    if (shift) display.press_key(os::VK_SHIFT);
    display.type_key(os::VK_TAB, "\t");
    if (shift) display.release_key(os::VK_SHIFT);
    Pump();
    return host.focused_element;
  };
  // From nothing Shift+Tab starts at the end; both directions visit the same elements.
  std::vector<Element*> back;
  for (int i = 0; i < 4; ++i) back.push_back(tab(true));
  EXPECT_THAT(back, ElementsAre(&last, &middle, &first, &last));
  EXPECT_EQ(tab(false), &first);
  EXPECT_EQ(tab(true), &last);
  EXPECT_EQ(host.keyboard_focus_element, &last);
}

// What a key does with shortcuts bound: Ctrl+O and F5 click elements, Ctrl+A runs an action.
struct ShortcutCase {
  const char* name;
  unsigned key;
  bool control;
  bool shift;
  // These three fields are the expected click counts for the two bound elements and the number of
  // times the action runs.
  int import_clicks;
  int start_clicks;
  int actions;
  // States whether the focused element still hears the case's key, which happens only when no
  // shortcut took it.
  bool focused_hears_it;
};

class Shortcuts : public KeyboardTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(Shortcuts, ClickTheirElementOrRunTheirActionBeforeTheFocusedElement) {
  const ShortcutCase& c = GetParam();
  Attach();
  Probe focused, import, start;
  ASSERT_NE(focused.Create(host.window, MakeRectF(0, 0, 10, 10), 8), nullptr);
  ASSERT_NE(import.Create(host.window, MakeRectF(10, 0, 10, 10), 2), nullptr);
  ASSERT_NE(start.Create(host.window, MakeRectF(20, 0, 10, 10), 2), nullptr);
  int actions = 0;
  // Modifiers that are left out are false, and the match is exact, so Ctrl+Shift+O does not fire
  // this Ctrl+O binding. The answer 1 means the binding was made.
  ASSERT_EQ(host.SetShortcut({.key = 'O', .control = true}, &import), 1);
  // VK_F1 + 4 is F5, because the function-key codes run one after another.
  ASSERT_EQ(host.SetShortcut({.key = os::VK_F1 + 4}, &start), 1);
  ASSERT_EQ(host.SetShortcut({.key = 'A', .control = true}, Routine([&actions] { ++actions; })), 1);
  host.SetFocusElement(&focused);
  // The focused element claims every key it hears, so focused_hears_it shows whether a shortcut
  // ran before it was asked.
  focused.key_answer = 0;
  display.give_focus(window);
  Pump();
  if (c.control) display.press_key(os::VK_CONTROL);
  if (c.shift) display.press_key(os::VK_SHIFT);
  display.type_key(c.key);
  if (c.shift) display.release_key(os::VK_SHIFT);
  if (c.control) display.release_key(os::VK_CONTROL);
  Pump();
  EXPECT_EQ(import.Count(EXM_CLICK), c.import_clicks);
  EXPECT_EQ(start.Count(EXM_CLICK), c.start_clicks);
  EXPECT_EQ(actions, c.actions);
  // The key code is compared so that only the case's own key counts, not any other key-down the
  // element may have heard.
  const bool heard = focused.Last(os::WM_KEYDOWN) && focused.Last(os::WM_KEYDOWN)->wparam == c.key;
  EXPECT_EQ(heard, c.focused_hears_it);
  if (c.import_clicks == 1) {
    EXPECT_THAT(notified, ElementsAre(Expected("click", &import, 0, 0)));
  }
}

// Exact bindings fire and keep the key from the focused element. An extra modifier, a missing
// modifier or an unbound key goes to the focused element instead.
INSTANTIATE_TEST_SUITE_P(
    Keys, Shortcuts,
    ::testing::Values(ShortcutCase{"CtrlO", 'O', true, false, 1, 0, 0, false},
                      ShortcutCase{"F5", os::VK_F1 + 4, false, false, 0, 1, 0, false},
                      ShortcutCase{"CtrlA", 'A', true, false, 0, 0, 1, false},
                      ShortcutCase{"PlainO", 'O', false, false, 0, 0, 0, true},
                      ShortcutCase{"CtrlShiftO", 'O', true, true, 0, 0, 0, true},
                      ShortcutCase{"CtrlF5", os::VK_F1 + 4, true, false, 0, 0, 0, true},
                      ShortcutCase{"Unbound", 'S', true, false, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// F10 comes as a system key though no Alt is held: bound, it runs its shortcut, with or without
// Shift; unbound, the focused element hears it as before.
TEST_F(KeyboardTest, F10RunsItsShortcutThoughItIsASystemKey) {
  // F10 is VK_F1 + 9, and the platform sends it as WM_SYSKEYDOWN even without Alt.
  constexpr unsigned kF10 = os::VK_F1 + 9;
  Attach();
  Probe focused;
  ASSERT_NE(focused.Create(host.window, MakeRectF(0, 0, 10, 10), 8), nullptr);
  host.SetFocusElement(&focused);
  display.give_focus(window);
  Pump();
  display.type_key(kF10);
  Pump();
  ASSERT_TRUE(focused.Last(os::WM_SYSKEYDOWN));
  EXPECT_EQ(focused.Last(os::WM_SYSKEYDOWN)->wparam, kF10);
  // The count heard while F10 is unbound is the baseline for the check at the end.
  const int heard = focused.Count(os::WM_SYSKEYDOWN);

  int plain = 0, shifted = 0;
  ASSERT_EQ(host.SetShortcut({.key = kF10}, Routine([&plain] { ++plain; })), 1);
  // The two bindings differ only in Shift, and each press fires exactly one of them.
  ASSERT_EQ(host.SetShortcut({.key = kF10, .shift = true}, Routine([&shifted] { ++shifted; })), 1);
  display.type_key(kF10);
  Pump();
  display.press_key(os::VK_SHIFT);
  display.type_key(kF10);
  display.release_key(os::VK_SHIFT);
  Pump();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(shifted, 1);
  EXPECT_EQ(focused.Count(os::WM_SYSKEYDOWN), heard) << "a key its shortcut took";
}

TEST_F(KeyboardTest, AShortcutOfADisabledOrHiddenElementIsTakenAndDoesNothing) {
  Attach();
  Probe focused, stop;
  ASSERT_NE(focused.Create(host.window, MakeRectF(0, 0, 10, 10), 8), nullptr);
  ASSERT_NE(stop.Create(host.window, MakeRectF(10, 0, 10, 10), 2), nullptr);
  ASSERT_EQ(host.SetShortcut({.key = os::VK_ESCAPE}, &stop), 1);
  host.SetFocusElement(&focused);
  // The first pass leaves stop disabled but visible, and the second leaves it enabled but hidden.
  // Both times Escape is taken by the shortcut, yet nothing is clicked.
  for (const bool disabled : {true, false}) {
    stop.disabled = disabled ? 1 : 0;
    stop.visible = disabled ? 1 : 0;
    Key(os::WM_KEYDOWN, os::VK_ESCAPE);
    EXPECT_EQ(stop.Count(EXM_CLICK), 0);
  }
  stop.visible = 1;
  Key(os::WM_KEYDOWN, os::VK_ESCAPE);
  EXPECT_EQ(stop.Count(EXM_CLICK), 1);
  // Focused hears none of the three Escapes, not even those that clicked nothing.
  EXPECT_EQ(focused.Count(os::WM_KEYDOWN), 0);
}

TEST_F(KeyboardTest, AShortcutGoesWithItsElementAndCanBeRebound) {
  Attach();
  Probe focused, first, second;
  ASSERT_NE(focused.Create(host.window, MakeRectF(0, 0, 10, 10), 8), nullptr);
  ASSERT_NE(first.Create(host.window, MakeRectF(10, 0, 10, 10), 2), nullptr);
  ASSERT_NE(second.Create(host.window, MakeRectF(20, 0, 10, 10), 2), nullptr);
  host.SetFocusElement(&focused);
  ASSERT_EQ(host.SetShortcut({.key = os::VK_ESCAPE}, &first), 1);
  // Binding the same key again moves it to second, so first is no longer clicked.
  ASSERT_EQ(host.SetShortcut({.key = os::VK_ESCAPE}, &second), 1);
  Key(os::WM_KEYDOWN, os::VK_ESCAPE);
  EXPECT_EQ(first.Count(EXM_CLICK), 0);
  EXPECT_EQ(second.Count(EXM_CLICK), 1);
  // Destroying second removes its binding, so the next Escape falls through to the focused
  // element.
  second.Destroy();
  Key(os::WM_KEYDOWN, os::VK_ESCAPE);
  EXPECT_EQ(focused.Count(os::WM_KEYDOWN), 1) << "the key is nobody's shortcut any more";
  EXPECT_EQ(host.SetShortcut({.key = os::VK_ESCAPE}, &second), 0) << "not alive";
}

}  // namespace
}  // namespace directui::input_testing
