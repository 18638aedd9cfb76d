// What a person sees once the program has started: every element at its place with its
// settings, the caption buttons, the list's columns, and the opening wipe.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/window/export_action.h"
#include "app/window/import_action.h"
#include "directui/core/drawing/fonts.h"
#include "directui/core/effects/effect_numbers.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/caption_flags.h"
#include "program_fixture.h"

namespace app::testing {
namespace {

using directui::RectF;

struct Placed {
  const char* name;
  directui::Element* element;
  RectF bounds;
};

// The layout, in the order the elements are made.
std::vector<Placed> Layout() {
  return {
      {"BackPanel", BackPanel.get(), {0, 0, 383, 343}},
      {"TitleLabel", TitleLabel.get(), {30, 8, 245, 20}},
      {"IconPicture", IconPicture.get(), {12, 9, 20, 20}},
      {"KeywordList", KeywordList.get(), {12, 30, 359, 257}},
      {"ImportButton", ImportButton.get(), {12, 292, 80, 40}},
      {"StartButton", StartButton.get(), {105, 292, 80, 40}},
      {"StopButton", StopButton.get(), {198, 292, 80, 40}},
      {"ExportButton", ExportButton.get(), {291, 292, 80, 40}},
  };
}

TEST_F(ProgramTest, EveryElementLiesAtItsRectangleInTheOrderOfTheLayout) {
  std::vector<directui::Element*> expected_order;
  for (const Placed& p : Layout()) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.element->handle, nullptr) << "never created";
    EXPECT_EQ(p.element->host, MainHost.get());
    EXPECT_EQ(p.element->bounds, p.bounds);
    EXPECT_EQ(p.element->IsRoot(), true);
    EXPECT_EQ(p.element->visible, p.element == BackPanel.get() ? 0 : 1);
    expected_order.push_back(p.element);
  }
  // The host's roots after its caption buttons: ours, in the order they were made.
  std::vector<directui::Element*> roots;
  for (directui::Element* e = MainHost->first_root; e != nullptr; e = e->next_sibling) {
    if (std::find(expected_order.begin(), expected_order.end(), e) != expected_order.end()) {
      roots.push_back(e);
    }
  }
  EXPECT_EQ(roots, expected_order);
}

TEST_F(ProgramTest, TheHostHasTheSkyBackgroundAndSettingsMinimiseAndClose) {
  EXPECT_TRUE(MainHost->attached());
  const std::uint32_t asked = directui::CF_SETTINGS | directui::CF_MINIMIZE | directui::CF_CLOSE;
  EXPECT_EQ(MainHost->caption_flags & asked, asked);
  EXPECT_EQ(MainHost->caption_flags & (directui::CF_ICON | directui::CF_TITLE), 0u);
  ASSERT_EQ(MainHost->caption_buttons.size(), 3u);
  for (std::uint32_t code : {directui::CF_SETTINGS, directui::CF_MINIMIZE, directui::CF_CLOSE}) {
    SCOPED_TRACE(code);
    const directui::Element* button = CaptionButton(code);
    ASSERT_NE(button, nullptr);
    // In the top right corner, right of the title.
    EXPECT_GT(button->bounds.x, 275);
    EXPECT_LT(button->bounds.y + button->bounds.height, 30);
  }
  EXPECT_FALSE(MainHost->icon_picture) << "the program draws its own icon";
  EXPECT_FALSE(MainHost->title_label) << "the program draws its own title";
  EXPECT_EQ(MainHost->close_effect, directui::kEffectZoom);
  // The picture's sky, left of the list: blue at the top, far lighter at the bottom.
  const gfx::Argb top = Shown(9, 40);
  const gfx::Argb bottom = Shown(9, 320);
  EXPECT_GT(top & 0xFF, (top >> 16) & 0xFF) << std::hex << top;
  EXPECT_GT((bottom >> 16) & 0xFF, (top >> 16) & 0xFF) << std::hex << bottom;
}

TEST_F(ProgramTest, TheTitleShowsTheBrandTitleWithAGlowInTheProgramsFace) {
  EXPECT_EQ(BrandTitle, Gbk(u"百度收录量查询"));
  EXPECT_EQ(TitleLabel->SetText(), BrandTitle);
  EXPECT_EQ(directui::GetFontFamilyName(TitleLabel->CurrentFont()), Gbk(u"微软雅黑"));
  EXPECT_FLOAT_EQ(TitleLabel->SetFontSize(), 12.0f);
  EXPECT_EQ(TitleLabel->SetAlign(), platform::gfx::StringAlignment::near);
  EXPECT_EQ(TitleLabel->SetTextEffect(), 3);
  EXPECT_EQ(TitleLabel->SetTextColour(), 0xD2000000u);
  // The glyphs are drawn: dark pixels in the title's box, none right of the text.
  int dark = 0;
  for (int y = 8; y < 28; ++y) {
    for (int x = 30; x < 150; ++x) dark += (Shown(x, y) & 0xFF) < 100 ? 1 : 0;
  }
  EXPECT_GT(dark, 40);
}

TEST_F(ProgramTest, TheIconIsTheProgramsIconStretchedAndStill) {
  EXPECT_EQ(IconPicture->SetPlaying(), 0);
  EXPECT_EQ(IconPicture->placement, directui::kPlaceStretched);
  const std::span<const std::uint8_t> icon = resources::ProgramIcon20();
  EXPECT_EQ(IconPicture->SetImage(), std::vector<std::uint8_t>(icon.begin(), icon.end()));
  ASSERT_TRUE(IconPicture->image);
  // The icon's pixels reach the window: its middle is not the sky around it.
  EXPECT_NE(Shown(22, 19), Shown(8, 19));
}

TEST_F(ProgramTest, TheListHasItsThreeColumnsAndSettings) {
  EXPECT_EQ(KeywordList->style, 0);
  EXPECT_EQ(KeywordList->grid_lines, 3);
  EXPECT_EQ(KeywordList->SingleSelection(), 0);
  EXPECT_EQ(KeywordList->selected_background, 0x320088FFu);
  EXPECT_EQ(directui::GetFontFamilyName(KeywordList->ListFont()), Gbk(u"微软雅黑"));
  EXPECT_FLOAT_EQ(KeywordList->ListFont()->size(), 12.0f);
  struct Column {
    std::string title;
    int width;
    int alignment;
  };
  const std::vector<Column> columns = {
      {"ID", 60, 0},  // the list keeps its first column near whatever it is given
      {Gbk(u"关键词"), 165, 0},
      {Gbk(u"收录量"), 120, 1}};
  ASSERT_EQ(KeywordList->GetColumnCount(), 3);
  for (int c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    const Column& want = columns[static_cast<std::size_t>(c - 1)];
    EXPECT_EQ(KeywordList->GetColumnTitle(c), want.title);
    EXPECT_EQ(KeywordList->GetColumnWidth(c), want.width);
    EXPECT_EQ(KeywordList->columns[static_cast<std::size_t>(c - 1)].alignment, want.alignment);
  }
  EXPECT_EQ(KeywordList->GetRowCount(), 0);
  // The double click and the right button's release (the list's menu) are bound; nothing else.
  ASSERT_EQ(KeywordList->event_table.bindings().size(), 2u);
  EXPECT_EQ(KeywordList->event_table.bindings()[0].code, platform::os::WM_LBUTTONDBLCLK);
  EXPECT_EQ(KeywordList->event_table.bindings()[1].code, platform::os::WM_RBUTTONUP);
}

TEST_F(ProgramTest, TheFourButtonsShowTheirCaptionsInTheProgramsFace) {
  struct Case {
    directui::Button* button;
    std::u16string caption;
  };
  const std::vector<Case> cases = {{ImportButton.get(), u"导入关键词"},
                                   {StartButton.get(), u"开始查询"},
                                   {StopButton.get(), u"停止查询"},
                                   {ExportButton.get(), u"导出EXCEL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Gbk(c.caption));
    EXPECT_EQ(c.button->SetCaptionWide(), c.caption);
    EXPECT_EQ(directui::GetFontFamilyName(c.button->font()), Gbk(u"微软雅黑"));
    ASSERT_EQ(c.button->event_table.bindings().size(), 1u);
    EXPECT_EQ(c.button->event_table.bindings()[0].code, directui::EXM_CLICK);
    EXPECT_TRUE(c.button->event_table.bindings()[0].handler);
    // Its caption is drawn: dark pixels around the button's middle.
    const int cx = static_cast<int>(c.button->bounds.x + 40);
    int dark = 0;
    for (int y = 305; y < 320; ++y) {
      for (int x = cx - 30; x < cx + 30; ++x) dark += (Shown(x, y) & 0xFF) < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
  }
}

// Nothing lies over the list: the host finds the list, or its scroll bar, wherever the list
// is, so its presses are its own.
TEST_F(ProgramTest, TheHostFindsTheListAndItsScrollBarUnderThePointer) {
  for (int i = 0; i < 60; ++i) KeywordList->InsertRow();
  Pump();
  ASSERT_NE(KeywordList->vertical_bar.visible, 0);
  for (int y : {30, 40, 150, 286}) {
    for (int x : {12, 100, 355}) {
      EXPECT_EQ(MainHost->HitTest(x, y), KeywordList.get()) << x << ", " << y;
    }
  }
  EXPECT_EQ(MainHost->HitTest(365, 150), &KeywordList->vertical_bar);
  EXPECT_EQ(MainHost->HitTest(5, 150), nullptr);  // left of the list: the bare background
}

TEST_F(ProgramTest, TheWindowOpensWithTenFramesOfWipeFromTheTopThenTheComposedWindow) {
  const std::vector<os::headless::LayeredFrame> frames = display.layered_frames(window);
  // A blank frame before the window appears, the ten steps, the whole picture.
  ASSERT_EQ(frames.size(), 12u);
  for (std::size_t i = 3; i <= 10; ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const os::headless::Image& f = frames[i].pixels;
    ASSERT_EQ(f.width, 383);
    const auto alpha = [&](int y) { return static_cast<int>(f.at(191, y) >> 24); };
    // The host's frame starts 6 pixels inside the window.
    EXPECT_GT(alpha(10), 0);
    EXPECT_GE(alpha(10), alpha(200));
    EXPECT_GE(alpha(200), alpha(330));
    if (i <= 6) {
      EXPECT_EQ(alpha(330), 0) << "the bottom is not revealed yet";
    }
    EXPECT_GT(alpha(10), static_cast<int>(frames[i - 1].pixels.at(191, 10) >> 24));
  }
  EXPECT_EQ(frames.back().pixels.at(191, 330) >> 24, 255u);
  // Then the window shows itself as it is: no longer layered, with the list and buttons.
  EXPECT_EQ(desktop.ex_style(window) & os::WS_EX_LAYERED, 0u);
  EXPECT_TRUE(desktop.is_visible(window));
  EXPECT_EQ(MainHost->busy, 0);
  EXPECT_GT(Shown(191, 200) >> 16 & 0xFF, 0xE0u);  // the list's white body
  if (const char* out = std::getenv("SHOULU_SAVE_PICTURES")) {
    SaveWindow(std::string(out) + "/main_window.png");
  }
}

TEST_F(ProgramTest, ReleasingTheGlobalsWhileTheWindowExistsGivesTheWindowBackItsProcedure) {
  ReleaseGlobals();
  EXPECT_FALSE(MainHost);
  EXPECT_FALSE(KeywordList);
  EXPECT_TRUE(desktop.is_window(window));
  EXPECT_EQ(directui::GetHostRecord({&desktop, window}), nullptr);
  // The window still handles its messages, with no host behind them.
  desktop.invalidate_rect(window);
  desktop.update_window(window);
  Pump();
  EXPECT_EQ(Shown(191, 171), 0xFFF0F0F0u);
}

TEST_F(ProgramTest, ReleasingTheGlobalsAfterTheWindowHasGoneTouchesNothingOfIt) {
  ASSERT_TRUE(desktop.destroy_window(window));
  EXPECT_FALSE(MainHost->attached());
  EXPECT_EQ(KeywordList->handle, nullptr) << "the host took its elements with the window";
  ReleaseGlobals();
  EXPECT_FALSE(MainHost);
  EXPECT_FALSE(WindowMenu);
}

}  // namespace
}  // namespace app::testing
