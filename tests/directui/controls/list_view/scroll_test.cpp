// Scrolling the keyword list: a scroll moves what is already painted and paints only the rows
// that came into view, and what it shows is what painting every row afresh shows.
#include <gmock/gmock.h>

#include <functional>

#include "list_view_fixture.h"

namespace directui::list_view_testing {
namespace {

// What a window shows of a list at the program's place.
std::vector<std::uint32_t> ListPixels(const os::headless::HeadlessDisplay& display,
                                      os::Window window) {
  const os::headless::Image pixels = display.window_pixels(window);
  std::vector<std::uint32_t> out;
  for (int y = 30; y < 30 + 257; ++y) {
    for (int x = 12; x < 12 + 359; ++x) out.push_back(pixels.at(x, y));
  }
  return out;
}

// The first pixel (window coordinates) where two pictures of the list differ.
std::string FirstDifference(const std::vector<std::uint32_t>& a,
                            const std::vector<std::uint32_t>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    return std::to_string(12 + i % 359) + ", " + std::to_string(30 + i / 359);
  }
  return "none";
}

bool Inside(const RectF& inner, const RectF& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The keyword list on a white window after an import of 300 rows, as the query run finds it.
class ListScrollTest : public ListViewTest {
 protected:
  ListScrollTest() : ListViewTest(0xFFFFFF) {}

  void SetUp() override {
    MakeKeywordList();
    FillRows(300, u"苹果手机价格 ");
  }

  // The query worker's pair for a row: its count, then the list follows it.
  void WriteAndFollow(int row) {
    list.SetCellText(row, 3, std::to_string(row * 1237));
    list.EnsureVisible(row);
    Pump();
  }
};

TEST_F(ListScrollTest, AfterScrollsTheViewEqualsAFreshPaintOfEveryRow) {
  struct Case {
    const char* name;
    std::function<void()> before;  // what happens before the scrolls, from the top of the list
    std::function<void()> scrolls;
  };
  const auto follow = [&](int from, int to) {
    return [=, this] {
      for (int row = from; row <= to; ++row) WriteAndFollow(row);
    };
  };
  const auto nothing = [] {};
  const Case cases[] = {
      {"the query run following the list down", nothing, follow(1, 40)},
      {"wheel notches down and up", [&] { Click(CellPoint(3)); },
       [&] {
         for (const int notches : {-1, -1, -1, 1, -1, 1}) Wheel(notches);
       }},
      {"the scroll bar at uneven places", nothing,
       [&] {
         for (const int position : {311, 50, 0, 23, 24, 37}) {
           list.OnVScroll(position);
           Pump();
         }
       }},
      {"a cell written without repainting, in view", [&] { follow(1, 20)(); },
       [&] {
         list.SetCellText(list.last_visible - 2, 2, "changed", false);
         WriteAndFollow(21);
       }},
      {"a row's state set without repainting", [&] { follow(1, 20)(); },
       [&] {
         list.RowState(list.last_visible - 3, kRowSelected);
         WriteAndFollow(21);
       }},
      {"a row inserted in view without repainting", [&] { follow(1, 20)(); },
       [&] {
         list.InsertRow("new", {.position = list.last_visible - 4});
         Pump();
         WriteAndFollow(22);
       }},
      {"a selection replaced by the current row", [&] { follow(1, 20)(); },
       [&] {
         list.SelectRow(list.last_visible - 1);
         list.SelectRow(list.last_visible - 6);
         Pump();
         list.GetSelectedRow(list.last_visible - 4);  // the two lose their fill unpainted
         WriteAndFollow(21);
       }},
      {"a hot row when the host's colour changes",
       [&] {
         follow(1, 20)();
         PointTo(CellPoint(list.last_visible - 2));
       },
       [&] {
         host.background_colour = 0x00C000;
         WriteAndFollow(21);
         Wheel(1);
       }},
      {"scrolled sideways, the view shorter than the body",
       [&] {
         list.SetColumnWidth(2, 400);
         Pump();
         list.OnHScroll(30);
         Pump();
       },
       follow(1, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int row = 1; row <= list.GetRowCount(); ++row) list.RowState(row, kRowNormal);
    list.EnsureVisible(1);
    list.OnVScroll(0);
    Pump();
    c.before();
    c.scrolls();
    const std::vector<std::uint32_t> scrolled = ListPixels(display, window);
    SaveShown("scrolled_" + std::to_string(&c - cases));
    list.Repaint();  // every row in view painted afresh and the list composed again
    Pump();
    const std::vector<std::uint32_t> fresh = ListPixels(display, window);
    EXPECT_EQ(FirstDifference(scrolled, fresh), "none");
  }
}

class CheckBoxScrollTest : public ListViewTest {
 protected:
  CheckBoxScrollTest() : ListViewTest(0xFFFFFF) {}

  std::vector<std::pair<int, int>> CheckBoxPlaces() {
    std::vector<std::pair<int, int>> places;
    for (int r = list.first_visible; r <= list.last_visible; ++r) {
      const ListRow& row = list.rows[static_cast<std::size_t>(r - 1)];
      places.emplace_back(row.check_x, row.check_y);
    }
    return places;
  }
};

TEST_F(CheckBoxScrollTest, MovedCheckBoxesAreFoundWhereTheyShow) {
  ASSERT_NE(list.Create(host.window, 12, 30, 359, 257,
                        {.style = 0, .check_boxes = 1, .font_face = Gbk(u"微软雅黑")}),
            nullptr);
  list.AddColumn("ID", {.width = 80});
  for (int i = 1; i <= 100; ++i) list.SetRowChecked(list.InsertRow(std::to_string(i)), i % 2);
  Pump();
  for (int row = 20; row <= 30; ++row) {
    list.EnsureVisible(row);
    Pump();
  }
  const std::vector<std::pair<int, int>> moved = CheckBoxPlaces();
  const std::vector<std::uint32_t> scrolled = ListPixels(display, window);
  list.Repaint();
  Pump();
  EXPECT_EQ(moved, CheckBoxPlaces());
  EXPECT_EQ(FirstDifference(scrolled, ListPixels(display, window)), "none");
  // A press on a box that moved toggles that row.
  const int row = list.first_visible + 2;
  const int was = list.GetRowChecked(row);
  const ListRow& r = list.rows[static_cast<std::size_t>(row - 1)];
  Click({r.check_x + 8, r.check_y + 8});
  EXPECT_NE(list.GetRowChecked(row), was);
}

TEST_F(ListScrollTest, AOneRowScrollPaintsOneRowAndShowsTheViewAlone) {
  for (int row = 1; row <= 20; ++row) WriteAndFollow(row);
  const RectF view_in_window{12 + list.view.x, 30 + list.view.y, list.view.width, list.view.height};
  for (int row = 21; row <= 25; ++row) {
    const int painted = list.rows_painted;
    pushed.clear();
    WriteAndFollow(row);
    EXPECT_EQ(list.rows_painted - painted, 1) << "row " << row;
    EXPECT_THAT(pushed, ::testing::Contains(view_in_window)) << "row " << row;
    for (const RectF& area : pushed) {
      EXPECT_TRUE(Inside(area, view_in_window) || Inside(area, list.vertical_bar.bounds))
          << "nothing but the view and the scroll bar: row " << row;
    }
  }
  EXPECT_EQ(list.last_visible, 25);
}

}  // namespace
}  // namespace directui::list_view_testing
