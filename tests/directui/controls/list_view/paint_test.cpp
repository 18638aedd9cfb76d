// What the program's keyword list shows: header, grid, texts and the selected row's fill, and
// what a change costs: one changed row is painted and shown alone.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>

#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/text_effects.h"
#include "list_view_fixture.h"

namespace directui::list_view_testing {
namespace {

constexpr gfx::Argb kWhite = 0xFFFFFFFF;

// Bytes of address space the process holds now.
[[maybe_unused]] std::size_t CurrentAddressSpace() {  // not with a sanitizer
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

int Red(gfx::Argb c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
int Green(gfx::Argb c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(gfx::Argb c) {
  return static_cast<int>(c & 0xFF);
}
int Alpha(gfx::Argb c) {
  return static_cast<int>(c >> 24);
}

// The keyword list on a white window, as after an import and a query of a few rows, with row 2
// selected by a click and the pointer gone.
class KeywordListPaintTest : public ListViewTest {
 protected:
  KeywordListPaintTest() : ListViewTest(0xFFFFFF) {}

  void SetUp() override {
    MakeKeywordList();
    const std::u16string keywords[] = {u"关键词", u"苹果手机", u"收录量查询", u"搜索引擎", u"中文"};
    for (int i = 1; i <= 5; ++i) {
      const int row = list.InsertRow();
      list.SetCellText(row, 1, std::to_string(i));
      list.SetCellText(row, 2, Gbk(keywords[i - 1]));
      list.SetCellText(row, 3, std::to_string(i * 1111));
    }
    Click(CellPoint(2));
    PointTo({200, 330});
    SaveShown("keyword_list");
  }

  // Window coordinates of a point of the rows surface and of the header surface.
  int RowsX(int x) const { return 12 + static_cast<int>(list.body.x) + x; }
  int RowsY(int y) const { return 30 + static_cast<int>(list.body.y) + y; }
  int HeaderY(int y) const { return 30 + static_cast<int>(list.header.y) + y; }
  int RowTop(int row) { return RowsY(static_cast<int>(list.GetRowRect(row).y)); }
};

TEST_F(KeywordListPaintTest, TheHeaderFadesFromWhiteAt204ToWhiteAt153) {
  const gfx::Bitmap& surface = list.header_surface;
  const int height = static_cast<int>(list.header.height);
  ASSERT_EQ(surface.height(), height);
  ASSERT_EQ(surface.width(), 355) << "the body's width: the columns are narrower";
  const gfx::Argb top = surface.get_pixel(20, 0);
  const gfx::Argb bottom = surface.get_pixel(20, height - 3);
  EXPECT_EQ(top & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NEAR(Alpha(top), 0xCC, 3);
  EXPECT_EQ(bottom & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NEAR(Alpha(bottom), 0x99, 6);
  for (int y = 1; y < height - 2; ++y) {
    EXPECT_LE(Alpha(surface.get_pixel(20, y)), Alpha(surface.get_pixel(20, y - 1))) << y;
  }
}

TEST_F(KeywordListPaintTest, SeparatorsAndGridLinesAreBlackAtAlpha51) {
  // Black at 51 over white shows as 204.
  const int header_middle = HeaderY(static_cast<int>(list.header.height) / 2);
  const int row_middle = RowTop(4) + list.row_height / 2;
  for (const int edge : {45, 225, 345}) {
    const int x = RowsX(edge - 1);
    EXPECT_EQ(Shown(x, header_middle), 0xFFCCCCCCu) << "separator at " << edge;
    EXPECT_EQ(Shown(x, row_middle), 0xFFCCCCCCu) << "grid line at " << edge;
    EXPECT_EQ(Shown(x + 2, row_middle), kWhite) << "beside the line at " << edge;
  }
  // The header's bottom line and each row's bottom line.
  EXPECT_EQ(Shown(RowsX(300), HeaderY(static_cast<int>(list.header.height) - 2)), 0xFFCCCCCCu);
  EXPECT_EQ(Shown(RowsX(300), RowTop(4) + list.row_height - 1), 0xFFCCCCCCu);
  EXPECT_EQ(Shown(RowsX(300), RowTop(4) + list.row_height - 2), kWhite);
  // Below the last row the ground is the list's own, white here; no lines.
  EXPECT_EQ(Shown(RowsX(300), RowTop(5) + list.row_height + 3), kWhite);
}

TEST_F(KeywordListPaintTest, IdTextsStartAtTheLeftAndCountsAreCentred) {
  const int top = RowTop(4);
  const int bottom = top + list.row_height - 1;
  const Ink id = DarkInk(RowsX(0), top, RowsX(44), bottom);
  ASSERT_GT(id.count, 0);
  EXPECT_LE(id.left - RowsX(0), 5) << "the first column is drawn from the left";
  const Ink id_title =
      DarkInk(RowsX(0), HeaderY(0), RowsX(44), HeaderY(static_cast<int>(list.header.height) - 2));
  ASSERT_GT(id_title.count, 0);
  EXPECT_LE(id_title.left - RowsX(0), 5);

  const Ink count = DarkInk(RowsX(225), top, RowsX(344), bottom);
  ASSERT_GT(count.count, 0);
  EXPECT_NEAR(count.centre_x(), RowsX(225) + 60, 3) << "the count column is centred";
  const Ink count_title = DarkInk(RowsX(225), HeaderY(0), RowsX(344),
                                  HeaderY(static_cast<int>(list.header.height) - 2));
  ASSERT_GT(count_title.count, 0);
  EXPECT_NEAR(count_title.centre_x(), RowsX(225) + 60, 3);
}

TEST_F(KeywordListPaintTest, TheSelectedRowIsFilledWithTheSelectedColour) {
  // 0x320088FF over white: red 205, green 232, blue 255.
  const gfx::Argb fill = Shown(RowsX(340), RowTop(2) + list.row_height / 2);
  EXPECT_NEAR(Red(fill), 205, 1);
  EXPECT_NEAR(Green(fill), 232, 1);
  EXPECT_EQ(Blue(fill), 255);
  EXPECT_EQ(Shown(RowsX(340), RowTop(3) + list.row_height / 2), kWhite);
  EXPECT_EQ(Shown(RowsX(340), RowTop(1) + list.row_height / 2), kWhite);
}

TEST_F(KeywordListPaintTest, ChineseKeywordsAreDrawnAsTheFontDrawsThem) {
  // The keyword as the list's font draws it by itself, on white.
  gfx::Bitmap alone = gfx::Bitmap::create(180, list.row_height);
  gfx::Graphics g(alone);
  g.clear(kWhite);
  gfx::StringFormat format = list.string_format;
  format.alignment = gfx::StringAlignment::near;
  DrawTextEffect(g, {0, 0, 175, static_cast<float>(list.row_height)}, u"收录量查询",
                 list.ListFont(), kListTextColour, format, kTextEffectNone);
  int alone_count = 0;
  int alone_left = alone.width();
  int alone_right = 0;
  for (int y = 0; y < alone.height(); ++y) {
    for (int x = 0; x < alone.width(); ++x) {
      if (Red(alone.get_pixel(x, y)) >= 160) continue;
      ++alone_count;
      alone_left = std::min(alone_left, x);
      alone_right = std::max(alone_right, x + 1);
    }
  }
  const Ink shown = DarkInk(RowsX(46), RowTop(3), RowsX(224), RowTop(3) + list.row_height - 1);
  ASSERT_GT(alone_count, 60) << "five characters of ink";
  EXPECT_EQ(shown.count, alone_count);
  EXPECT_EQ(shown.right - shown.left, alone_right - alone_left);
  EXPECT_GE(shown.bottom - shown.top, 9) << "glyphs, not a row of dots";
}

TEST_F(KeywordListPaintTest, AHugeCellTextIsLaidOutOnlyAsFarAsItCanBeSeen) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#else
  // A row whose keyword runs far past its cell: what shows is the start and the ellipsis.
  list.SetCellText(3, 2, std::string(2000, 'W'));
  Pump();
  const os::headless::Image expected = display.window_pixels(window);
  const int top = RowTop(3);
  const int bottom = top + list.row_height;

  // Laying out 16 MiB of text takes gigabytes; within 512 MiB more than now the row must still
  // be painted exactly as before.
  EXPECT_EXIT(
      {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = CurrentAddressSpace() + (std::size_t{512} << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        list.SetCellText(3, 2, std::string(std::size_t{16} << 20, 'W'));
        Pump();
        const os::headless::Image shown = display.window_pixels(window);
        int differing = 0;
        for (int y = top; y < bottom; ++y) {
          for (int x = 0; x < kWindowWidth; ++x) differing += shown.at(x, y) != expected.at(x, y);
        }
        std::_Exit(differing == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(KeywordListPaintTest, AChangedRowIsPaintedAndShownAlone) {
  struct Case {
    const char* name;
    std::function<void()> change;
    int row;  // 0: nothing may be painted
  };
  FillRows(40);  // rows 6 to 45, most of them out of view
  const Case cases[] = {
      {"a cell's text", [&] { list.SetCellText(3, 3, "98,765"); }, 3},
      {"a row's colour", [&] { list.SetRowTextColour(4, 0xFFFF0000); }, 4},
      {"a check mark", [&] { list.SetRowChecked(5, 1); }, 5},
      {"a selection", [&] { list.SelectRow(1); }, 1},
      {"a cell out of view", [&] { list.SetCellText(40, 3, "1"); }, 0},
      {"a row out of view selected", [&] { list.SelectRow(41); }, 0},
      {"the same text again", [&] { list.SetCellText(3, 3, "98,765"); }, 0},
  };
  for (const Case& c : cases) {
    const int painted = list.rows_painted;
    pushed.clear();
    c.change();
    Pump();
    if (c.row == 0) {
      EXPECT_EQ(list.rows_painted, painted) << c.name;
      EXPECT_TRUE(pushed.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(list.rows_painted, painted + 1) << c.name;
    ASSERT_EQ(pushed.size(), 1u) << c.name;
    const RectF expected{static_cast<float>(RowsX(0)), static_cast<float>(RowTop(c.row)),
                         list.view.width, static_cast<float>(list.row_height)};
    EXPECT_EQ(pushed[0], expected) << c.name;
  }
  // The new count is on the screen.
  EXPECT_GT(DarkInk(RowsX(226), RowTop(3), RowsX(344), RowTop(3) + list.row_height - 1).count, 0);
}

TEST_F(KeywordListPaintTest, APushedRowLooksAsTheComposedListDoes) {
  list.SetCellText(3, 3, "55,555");
  Pump();
  const os::headless::Image pushed_picture = display.window_pixels(window);
  list.Repaint();
  Pump();
  const os::headless::Image composed = display.window_pixels(window);
  for (int y = 30; y < 30 + 257; ++y) {
    for (int x = 12; x < 12 + 359; ++x) {
      ASSERT_EQ(pushed_picture.at(x, y), composed.at(x, y)) << x << ", " << y;
    }
  }
}

TEST_F(KeywordListPaintTest, APaintPaintsOnlyTheRowsInViewAndAScrollOnlyThoseThatCameIntoView) {
  FillRows(995);
  const int in_view = list.last_visible - list.first_visible + 1;
  ASSERT_LT(in_view, 20);
  int painted = list.rows_painted;
  list.Repaint();
  Pump();
  EXPECT_EQ(list.rows_painted - painted, in_view);
  Click(CellPoint(1));
  painted = list.rows_painted;
  const int last_before = list.last_visible;
  Wheel(-1);
  EXPECT_EQ(list.first_visible, 4);
  // The rows still in view move; the three that came into view are painted, and the one that
  // showed only in part before.
  const int came_into_view = list.last_visible - last_before;
  EXPECT_EQ(came_into_view, 3);
  EXPECT_GE(list.rows_painted - painted, came_into_view);
  EXPECT_LE(list.rows_painted - painted, came_into_view + 1);
}

TEST_F(KeywordListPaintTest, TheHeaderSurfaceIsMadeAgainOnlyWhenItsWidthChanges) {
  const cairo_surface_t* before = list.header_surface.surface();
  list.SetColumnTitle(2, "keyword");
  Pump();
  EXPECT_EQ(list.header_surface.surface(), before) << "repainted in place";
  EXPECT_EQ(list.horizontal_bar.visible, 0);
  list.SetColumnWidth(2, 400);
  Pump();
  EXPECT_NE(list.header_surface.surface(), before);
  EXPECT_EQ(list.header_surface.width(), 45 + 400 + 120 + 12);
  EXPECT_EQ(list.horizontal_bar.visible, 1) << "wider than the body";
  EXPECT_EQ(list.view.height, list.body.height - 10);
}

TEST_F(KeywordListPaintTest, TheFocusFrameShowsOnceAfterTheFocusCameByKeyboard) {
  // Row 2 is selected and current; the focus goes elsewhere and comes back by Tab.
  ListView other;
  ASSERT_NE(other.Create(host.window, 12, 295, 100, 40), nullptr);
  host.SetFocusElement(&other);
  const auto frame_pixels = [&] {
    int n = 0;
    for (int x = RowsX(0); x < RowsX(345); ++x) n += Red(Shown(x, RowTop(2))) < 150 ? 1 : 0;
    return n;
  };
  ASSERT_EQ(frame_pixels(), 0);
  host.SetFocusElement(&list, true);
  Pump();
  SaveShown("focus_frame");
  EXPECT_GT(frame_pixels(), 100) << "a dashed line along the row's top";
  EXPECT_EQ(host.keyboard_focus_element, nullptr) << "shown once";
  list.SetCellText(2, 3, "again");
  Pump();
  EXPECT_EQ(frame_pixels(), 0);
}

}  // namespace
}  // namespace directui::list_view_testing
