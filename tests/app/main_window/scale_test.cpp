// The main window at a scale factor: the layout stays in units, the screen gets device pixels,
// and a person's pointer in device pixels lands on what they see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "directui/controls/popup_menu/menu_fixture.h"
#include "directui/controls/popup_menu_geometry.h"
#include "directui/core/host/caption_flags.h"
#include "platform/base/device_scale.h"
#include "platform/os/virtual_keys.h"
#include "program_fixture.h"

namespace app::testing {
namespace {

using directui::menu_testing::Script;

class ProgramScaleTest : public ProgramOn<SteppingClock>,
                         public ::testing::WithParamInterface<double> {
 protected:
  ProgramScaleTest() : ProgramOn(GetParam()) {}

  double Scale() const { return GetParam(); }

  // The device pixel a person points at to hit a unit point of the window: the middle of the
  // pixels that show it.
  os::Point Device(os::Point in_window) const {
    const os::Rect r = desktop.window_rect(window);
    const double s = Scale();
    return {static_cast<int>((r.left + in_window.x + 0.5) * s),
            static_cast<int>((r.top + in_window.y + 0.5) * s)};
  }

  os::Point DeviceCentreOf(const directui::Element& element) const {
    return Device({static_cast<int>(element.bounds.x + element.bounds.width / 2),
                   static_cast<int>(element.bounds.y + element.bounds.height / 2)});
  }

  directui::Element* Hovered() {
    Pump();
    return MainHost->hovered_element;
  }
};

TEST_P(ProgramScaleTest, TheWindowIsItsLayoutTimesTheScale) {
  const os::Rect units = desktop.window_rect(window);
  EXPECT_EQ(units.width(), 383);
  EXPECT_EQ(units.height(), 343);
  const auto native = display.window(window);
  ASSERT_TRUE(native);
  EXPECT_EQ(native->bounds, platform::ToDeviceBounds(units, Scale()));
  EXPECT_EQ(native->bounds.width(), platform::ToDevice(383, Scale()));
  EXPECT_EQ(native->bounds.height(), platform::ToDevice(343, Scale()));
  // What the window shows covers it pixel for pixel.
  const auto shown = display.window_pixels(window);
  EXPECT_EQ(shown.width, native->bounds.width());
  EXPECT_EQ(shown.height, native->bounds.height());
}

TEST_P(ProgramScaleTest, EveryControlIsHitAtItsScaledPoints) {
  struct Case {
    const char* name;
    directui::Element* element;
  };
  const Case cases[] = {
      {"import", ImportButton.get()},
      {"start", StartButton.get()},
      {"stop", StopButton.get()},
      {"export", ExportButton.get()},
      {"settings", CaptionButton(directui::CF_SETTINGS)},
      {"minimise", CaptionButton(directui::CF_MINIMIZE)},
      {"close", CaptionButton(directui::CF_CLOSE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.element, nullptr);
    const directui::RectF b = c.element->bounds;
    // Inside at the middle and near each corner; outside one unit beyond the left and the top
    // edge.
    for (const os::Point p :
         {os::Point{static_cast<int>(b.x + b.width / 2), static_cast<int>(b.y + b.height / 2)},
          os::Point{static_cast<int>(b.x + b.width / 4), static_cast<int>(b.y + b.height / 4)},
          os::Point{static_cast<int>(b.x + b.width * 3 / 4),
                    static_cast<int>(b.y + b.height * 3 / 4)}}) {
      display.move_pointer(Device(p));
      EXPECT_EQ(Hovered(), c.element) << p.x << "," << p.y;
    }
    for (const os::Point p : {os::Point{static_cast<int>(b.x) - 1, static_cast<int>(b.y + 2)},
                              os::Point{static_cast<int>(b.x + 2), static_cast<int>(b.y) - 1}}) {
      display.move_pointer(Device(p));
      EXPECT_NE(Hovered(), c.element) << p.x << "," << p.y;
    }
  }
  // A press at the device point of a button is the button's press.
  display.move_pointer(DeviceCentreOf(*StopButton));
  Pump();
  display.press();
  Pump();
  EXPECT_EQ(MainHost->pressed_element, StopButton.get());
  display.release();
  Pump();
}

TEST_P(ProgramScaleTest, TheShapesCutCornersAreScaledWithIt) {
  const std::optional<std::vector<os::Rect>> region = desktop.window_region(window);
  ASSERT_TRUE(region);
  const auto in_region = [&](os::Point p) {
    for (const os::Rect& r : *region) {
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
    }
    return false;
  };
  const os::Rect units = desktop.window_rect(window);
  int outside = 0;
  // The top-left and bottom-right corners, unit by unit, seen where the device pixels are.
  for (const os::Point origin :
       {os::Point{3, 3}, os::Point{units.width() - 14, units.height() - 14}}) {
    for (int y = origin.y; y < origin.y + 11; ++y) {
      for (int x = origin.x; x < origin.x + 11; ++x) {
        const bool inside = in_region({x, y});
        outside += inside ? 0 : 1;
        EXPECT_EQ(display.window_at(Device({x, y})) == window, inside) << x << "," << y;
      }
    }
  }
  EXPECT_GT(outside, 0) << "the corners are cut";
}

// The list's rows and the wheel over them are what the scale must leave alone.
TEST_P(ProgramScaleTest, TheListShowsTheSameRowsAndTheWheelMovesThreeRows) {
  for (int i = 1; i <= 60; ++i) {
    const int row = KeywordList->InsertRow();
    KeywordList->SetCellText(row, 1, std::to_string(i));
    KeywordList->SetCellText(row, 2, "keyword " + std::to_string(i));
  }
  Pump();
  const directui::ListView& list = *KeywordList;
  ASSERT_GT(list.row_height, 0);
  const int first = list.first_visible;
  const int last = list.last_visible;
  EXPECT_EQ(first, 1);
  EXPECT_GT(last, 5);
  // Whole rows fill the body in units, whatever the scale.
  EXPECT_EQ(last - first + 1,
            (static_cast<int>(list.view.height) + list.row_height - 1) / list.row_height);
  int presses = 0;
  while (KeywordList->HasFocus() == 0 && presses < 12) {
    display.type_key(os::VK_TAB);
    Pump();
    ++presses;
  }
  ASSERT_NE(KeywordList->HasFocus(), 0);
  display.move_pointer(DeviceCentreOf(*KeywordList));
  display.turn_wheel(-1);
  Pump();
  EXPECT_EQ(list.vertical_offset, -3 * list.row_height);
  EXPECT_EQ(list.first_visible, first + 3);
  EXPECT_EQ(list.last_visible - list.first_visible, last - first);
}

TEST_P(ProgramScaleTest, TheMenuOpensUnderTheCursor) {
  const directui::Element* settings = CaptionButton(directui::CF_SETTINGS);
  ASSERT_NE(settings, nullptr);
  const os::Point device = DeviceCentreOf(*settings);
  os::Rect units{};
  os::Rect native{};
  Script script{desktop};
  script.Then(30, [&] {
    const os::Window menu = OpenMenu();
    if (!menu) return;
    units = desktop.window_rect(menu);
    if (const auto seen = display.window(menu)) native = seen->bounds;
    display.type_key(os::VK_ESCAPE);
  });
  script.Afterwards(200, [this] {
    if (const os::Window menu = OpenMenu()) desktop.post_message(menu, os::WM_CLOSE, 0, 0);
  });
  script.Start();
  display.click(device);
  Pump();
  script.Stop();
  ASSERT_GT(units.width(), 0) << "no menu opened";
  const os::Point cursor = platform::ToUnits(device, Scale());
  EXPECT_EQ(units.left, cursor.x);
  EXPECT_EQ(units.top, cursor.y);
  EXPECT_EQ(native, platform::ToDeviceBounds(units, Scale()));
  // The device pixel clicked is within one unit of the menu's corner.
  EXPECT_LE(native.left, device.x);
  EXPECT_LE(native.top, device.y);
  EXPECT_GT(native.left + Scale(), device.x);
  EXPECT_GT(native.top + Scale(), device.y);
}

INSTANTIATE_TEST_SUITE_P(Scales, ProgramScaleTest, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "x" + std::to_string(static_cast<int>(info.param * 10));
                         });

}  // namespace
}  // namespace app::testing

namespace app::testing {
namespace {

// The window at scale 2, looked at pixel by pixel.
class ProgramAtTwoTest : public ProgramOn<SteppingClock> {
 protected:
  ProgramAtTwoTest() : ProgramOn(2.0) {}

  gfx::Argb Device(int x, int y) const {
    return gfx::Unpremultiply(display.window_pixels(window).at(x, y));
  }

  static int Luma(gfx::Argb c) {
    return (299 * ((c >> 16) & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF)) / 1000;
  }

  // Inside the area less `inset` units, how many units have a sharp edge between their two
  // device columns.
  int EdgesWithinUnits(const directui::RectF& area, int inset) const {
    int edges = 0;
    const int left = static_cast<int>(area.x) + inset;
    const int right = static_cast<int>(area.x + area.width) - inset;
    const int top = static_cast<int>(area.y) + inset;
    const int bottom = static_cast<int>(area.y + area.height) - inset;
    for (int y = 2 * top; y < 2 * bottom; ++y) {
      for (int x = left; x < right; ++x) {
        edges += std::abs(Luma(Device(2 * x, y)) - Luma(Device(2 * x + 1, y))) > 60 ? 1 : 0;
      }
    }
    return edges;
  }
};

TEST_F(ProgramAtTwoTest,
       AButtonsBorderIsTwoWholeDevicePixelsAndTextAndCaptionButtonsAreDrawnAtTheScale) {
  test_support::WritePngInto("SHOULU_PICTURES", display.window_pixels(window), "main-window-2x");
  const directui::RectF b = StartButton->bounds;
  const int middle = static_cast<int>(2 * (b.x + b.width / 2));
  const int top = static_cast<int>(2 * b.y);
  // The one-unit top border: two device rows of line, both far darker than the sky above and
  // the face below, with nothing between (enlarging a scale-1 picture blurs the edge into the
  // rows around it).
  const int above = Luma(Device(middle, top - 1));
  const int below = Luma(Device(middle, top + 2));
  for (int row : {top, top + 1}) {
    const int line = Luma(Device(middle, row));
    EXPECT_LT(line + 50, above) << row;
    EXPECT_LT(line + 50, below) << row;
  }
  // The caption's letters and the close button's cross are drawn for device pixels: their
  // edges fall between the two device pixels of a unit too, which no picture enlarged from
  // units has.
  const directui::RectF close = CaptionButton(directui::CF_CLOSE)->bounds;
  EXPECT_GT(EdgesWithinUnits(b, 3), 10) << "the caption is drawn at the scale, not enlarged";
  EXPECT_GT(EdgesWithinUnits(close, 2), 3) << "the cross is the picture made for 2";
}

// The caption's icon and the menu's icons are their drawings for 2: edges fall
// between the two device pixels of a unit, where a picture drawn for 1 and enlarged changes by at
// most a quarter of a step.
TEST_F(ProgramAtTwoTest, TheCaptionIconAndTheMenuIconsAreTheirDrawingsForTwo) {
  const auto sharp_pairs = [](const os::headless::Image& pixels, const directui::RectF& area) {
    const auto luma = [&](int x, int y) { return Luma(gfx::Unpremultiply(pixels.at(x, y))); };
    int pairs = 0;
    const int left = static_cast<int>(2 * area.x);
    const int top = static_cast<int>(2 * area.y);
    const int right = static_cast<int>(2 * (area.x + area.width));
    const int bottom = static_cast<int>(2 * (area.y + area.height));
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const bool unit_start_x = (x - left) % 2 == 0;
        const bool unit_start_y = (y - top) % 2 == 0;
        if (unit_start_x) pairs += std::abs(luma(x, y) - luma(x + 1, y)) > 80 ? 1 : 0;
        if (unit_start_y) pairs += std::abs(luma(x, y) - luma(x, y + 1)) > 80 ? 1 : 0;
      }
    }
    return pairs;
  };
  EXPECT_GT(sharp_pairs(display.window_pixels(window), IconPicture->bounds), 10);

  const directui::Element* settings = CaptionButton(directui::CF_SETTINGS);
  ASSERT_NE(settings, nullptr);
  std::vector<int> per_icon;
  Script script{desktop};
  script.Then(30, [&] {
    const os::Window menu = OpenMenu();
    if (!menu) return;
    const os::headless::Image pixels = display.window_pixels(menu);
    test_support::WritePngInto("SHOULU_PICTURES", pixels, "window-menu-2x");
    for (directui::MenuItem* item : MenuItems(menu)) {
      if (item->Item().icon.empty()) continue;
      const directui::RectF box = directui::MenuItemIconBox();
      per_icon.push_back(sharp_pairs(
          pixels, {item->bounds.x + box.x, item->bounds.y + box.y, box.width, box.height}));
    }
    display.type_key(os::VK_ESCAPE);
  });
  script.Afterwards(200, [this] {
    if (const os::Window menu = OpenMenu()) desktop.post_message(menu, os::WM_CLOSE, 0, 0);
  });
  script.Start();
  const os::Rect outer = desktop.window_rect(window);
  display.click(
      {static_cast<int>(2 * (outer.left + settings->bounds.x + settings->bounds.width / 2)),
       static_cast<int>(2 * (outer.top + settings->bounds.y + settings->bounds.height / 2))});
  Pump();
  script.Stop();
  ASSERT_EQ(per_icon.size(), 4u) << "the menu opens with four icons";
  for (std::size_t i = 0; i < per_icon.size(); ++i) EXPECT_GT(per_icon[i], 3) << "icon " << i;
}

}  // namespace
}  // namespace app::testing
