// The window menu behind the caption's settings button, opened and used as a person would.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "app/window/window_menu.h"
#include "directui/controls/popup_menu/menu_fixture.h"
#include "directui/core/host/caption_flags.h"
#include "platform/os/virtual_keys.h"
#include "program_fixture.h"

namespace app::testing {
namespace {

using directui::menu_testing::Script;

class ProgramMenuTest : public ProgramTest {
 protected:
  // Stops the script again on teardown, so no timed step, whose lambdas capture the fixture and a
  // test's locals, can run after the test has returned early.
  ~ProgramMenuTest() override { script.Stop(); }

  // Runs `action`; should a menu open meanwhile, `inside` runs in its loop once it is open and
  // the menu is closed afterwards if it is still open. Whether a menu opened.
  bool MenuOpensDuring(const std::function<void()>& action,
                       const std::function<void(os::Window)>& inside = {}) {
    bool opened = false;
    // Drops steps left from an earlier call, so each call runs only its own two.
    script.Clear();
    // The first step finds the menu if one is open; with none it does nothing and `opened` stays
    // false, which is how an action that opens nothing is told apart from one that does.
    script.Then(30, [&] {
      const os::Window menu = OpenMenu();
      if (!menu) return;
      opened = true;
      if (inside) inside(menu);
    });
    // A backstop: a menu that `inside` left open is sent WM_CLOSE, so the action can finish and
    // the test goes on.
    script.Afterwards(200, [this] {
      if (const os::Window menu = OpenMenu()) desktop.post_message(menu, os::WM_CLOSE, 0, 0);
    });
    script.Start();
    action();
    // Delivers whatever the action and the steps posted before the script is stopped.
    Pump();
    script.Stop();
    // Even after the backstop, no menu may remain; a failure here means WM_CLOSE did not close it.
    EXPECT_FALSE(OpenMenu()) << "a menu stayed open";
    return opened;
  }

  // A real click at a point of the window.
  std::function<void()> ClickAt(os::Point in_window) {
    // The point is copied into the closure, so the returned action stays usable after the argument
    // is gone.
    return [this, in_window] {
      display.click(OnScreen(in_window.x, in_window.y));
      Pump();
    };
  }

  std::function<void()> ClickOn(const directui::Element& element) {
    // The element is held by reference: it must outlive the returned action.
    return [this, &element] {
      display.click(CentreOf(element));
      Pump();
    };
  }

  // Top-most only when the window's extended style has WS_EX_TOPMOST and the display's own record
  // of the native window says so too, so a style change that never reached the display does not
  // count.
  bool TopMost() const {
    const auto native = display.window(window);
    return (desktop.ex_style(window) & os::WS_EX_TOPMOST) != 0 && native && native->topmost;
  }

  Script script{desktop};
};

// One item as the menu holds it: its text converted from wide, its kind (0 for a text item, 1 for
// a separator in ExpectedMenu) and its icon bytes.
struct ItemSeen {
  std::string text;
  int kind;
  std::vector<std::uint8_t> icon;
};

std::vector<ItemSeen> ItemsOf(const std::vector<directui::MenuItem*>& items) {
  std::vector<ItemSeen> seen;
  for (directui::MenuItem* item : items) {
    const directui::MenuItemRecord record = item->Item();
    seen.push_back({directui::WideToAnsi(record.text), record.kind, record.icon});
  }
  return seen;
}

std::vector<std::uint8_t> Icon(MenuIconId id) {
  // Copied into a vector so icons compare with == in SameItems.
  const std::span<const std::uint8_t> bytes = MenuIcon(id);
  return {bytes.begin(), bytes.end()};
}

// The menu as a person sees it, with the first item given.
std::vector<ItemSeen> ExpectedMenu(std::u16string_view first, MenuIconId first_icon) {
  // Eleven entries: six text items with a separator (no text, no icon) between each pair; the last
  // two text items have no icon.
  return {{Gbk(first), 0, Icon(first_icon)},
          {"", 1, {}},
          {Gbk(u"联系QQ"), 0, Icon(MenuIconId::contact_qq)},
          {"", 1, {}},
          {Gbk(u"联系旺旺"), 0, Icon(MenuIconId::contact_wangwang)},
          {"", 1, {}},
          {Gbk(u"打开官网"), 0, Icon(MenuIconId::open_site)},
          {"", 1, {}},
          {Gbk(u"查询设置…"), 0, {}},
          {"", 1, {}},
          {Gbk(u"代理列表…"), 0, {}}};
}

// Reports the first differing item counted from 1; a size mismatch fails with no message.
MATCHER_P(SameItems, expected, "") {
  if (arg.size() != expected.size()) return false;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i].text != expected[i].text || arg[i].kind != expected[i].kind ||
        arg[i].icon != expected[i].icon) {
      *result_listener << "item " << i + 1 << " differs";
      return false;
    }
  }
  return true;
}

TEST_F(ProgramMenuTest, TheSettingsButtonOpensTheMenuAtTheCursorWithFiveItemsAndFourSeparators) {
  const directui::Element* settings = CaptionButton(directui::CF_SETTINGS);
  ASSERT_NE(settings, nullptr);
  const os::Point cursor = CentreOf(*settings);
  std::vector<ItemSeen> seen;
  os::Rect where{};
  os::Window owner{};
  // Escape closes the menu from inside it, so the backstop is not needed; the menu's top-left must
  // be the centre of settings, and the main window must own its menu tree.
  EXPECT_TRUE(MenuOpensDuring(ClickOn(*settings), [&](os::Window menu) {
    seen = ItemsOf(MenuItems(menu));
    where = desktop.window_rect(menu);
    owner = directui::MenuTreeOwner(desktop, menu);
    display.type_key(os::VK_ESCAPE);
  }));
  EXPECT_THAT(seen, SameItems(ExpectedMenu(u"窗口置顶", MenuIconId::top_most)));
  EXPECT_EQ(where.left, cursor.x);
  EXPECT_EQ(where.top, cursor.y);
  EXPECT_EQ(owner, window);
}

// No item's text runs to the menu's right edge: the ink of every item ends well inside it.
TEST_F(ProgramMenuTest, EveryItemsTextEndsInsideTheMenu) {
  const directui::Element* settings = CaptionButton(directui::CF_SETTINGS);
  ASSERT_NE(settings, nullptr);
  int checked = 0;
  EXPECT_TRUE(MenuOpensDuring(ClickOn(*settings), [&](os::Window menu) {
    const auto& pixels = display.window_pixels(menu);
    const int width = desktop.window_rect(menu).width();
    for (directui::MenuItem* item : MenuItems(menu)) {
      if (item->Item().text.empty()) continue;
      int rightmost = 0;
      for (int y = static_cast<int>(item->bounds.y);
           y < static_cast<int>(item->bounds.y + item->bounds.height); ++y) {
        // Short of the frame and the shadow rings round it.
        for (int x = 30; x < width - 8; ++x) {
          const gfx::Argb c = gfx::Unpremultiply(pixels.at(x, y));
          // Keeps pixels whose blue and green channels are both under 100 after unpremultiplying,
          // i.e. dark ink; `rightmost` ends as the furthest x of such ink in the item's rows.
          if ((c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100) rightmost = std::max(rightmost, x);
        }
      }
      // The text keeps 6 pixels clear before them.
      EXPECT_LT(rightmost, width - 14) << directui::WideToAnsi(item->Item().text);
      ++checked;
    }
    display.type_key(os::VK_ESCAPE);
  }));
  // Separators are skipped, so the count covers only the items with text.
  EXPECT_GE(checked, 6);
}

TEST_F(ProgramMenuTest, ClicksOnEveryOtherElementOpenNothing) {
  struct Case {
    const char* name;
    std::function<void()> action;
  };
  const auto notify = [](directui::Element* element) {
    // Calls the host's click routine directly with the element and its kind, with no pointer
    // involved.
    return [element] { OnElementClick({.element = element, .kind = element->kind}); };
  };
  // Real clicks where nothing else happens, and the host's click routine for the elements
  // whose own handlers have work of their own (the buttons) or act on the window (minimise,
  // close).
  const std::vector<Case> cases = {
      {"title", ClickOn(*TitleLabel)},
      {"icon", ClickOn(*IconPicture)},
      {"list", ClickAt({191, 150})},
      {"bare background", ClickAt({8, 150})},
      {"import", notify(ImportButton.get())},
      {"start", notify(StartButton.get())},
      {"stop", notify(StopButton.get())},
      {"export", notify(ExportButton.get())},
      {"minimise", notify(CaptionButton(directui::CF_MINIMIZE))},
      {"close", notify(CaptionButton(directui::CF_CLOSE))},
      {"settings, as a check", notify(CaptionButton(directui::CF_SETTINGS))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the settings case may open a menu; Escape closes any that does, so each case starts
    // with none open.
    EXPECT_EQ(MenuOpensDuring(c.action, [this](os::Window) { display.type_key(os::VK_ESCAPE); }),
              c.name == std::string("settings, as a check"));
  }
  // Even the close case, given through the click routine, must leave the window shown.
  EXPECT_TRUE(desktop.is_visible(window));
}

TEST_F(ProgramMenuTest, AlwaysOnTopTurnsTheFirstItemIntoItsUndo) {
  const directui::Element* settings = CaptionButton(directui::CF_SETTINGS);
  ASSERT_NE(settings, nullptr);
  // Clicks the centre of the first item whatever its text, so the same step both sets and undoes
  // top-most.
  const auto choose_first = [this](os::Window menu) {
    const std::vector<directui::MenuItem*> items = MenuItems(menu);
    ASSERT_FALSE(items.empty());
    display.click(ItemCentre(menu, *items.front()));
  };
  ASSERT_FALSE(TopMost());

  // The first choice turns top-most on; the next menu shows 取消置顶 and choosing it turns it off; the
  // third shows 窗口置顶 again.
  ASSERT_TRUE(MenuOpensDuring(ClickOn(*settings), choose_first));
  EXPECT_TRUE(TopMost());
  std::vector<ItemSeen> seen;
  ASSERT_TRUE(MenuOpensDuring(ClickOn(*settings), [&](os::Window menu) {
    seen = ItemsOf(MenuItems(menu));
    choose_first(menu);
  }));
  EXPECT_THAT(seen, SameItems(ExpectedMenu(u"取消置顶", MenuIconId::not_top_most)));
  EXPECT_FALSE(TopMost());

  ASSERT_TRUE(MenuOpensDuring(ClickOn(*settings), [&](os::Window menu) {
    seen = ItemsOf(MenuItems(menu));
    display.type_key(os::VK_ESCAPE);
  }));
  EXPECT_THAT(seen, SameItems(ExpectedMenu(u"窗口置顶", MenuIconId::top_most)));
  EXPECT_FALSE(TopMost());
}

}  // namespace
}  // namespace app::testing
