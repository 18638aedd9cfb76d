// A menu item's icon on screens of other densities: the picture drawn at 2 is shown from 1.5 on
// (made smaller with care below 2), the one at 1 everywhere else, exactly as before at 1.
#include <algorithm>
#include <functional>
#include <vector>

#include "directui/controls/popup_menu_geometry.h"
#include "directui/core/drawing/image_bytes.h"
#include "directui/core/host/host_fixture.h"
#include "menu_fixture.h"
#include "resources/pictures.h"

namespace directui::menu_testing {
namespace {

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kGreen = 0xFF00FF00;

// 16 x 16 red, and the same 16 units drawn at 2 as a one-pixel blue and green checker: which of
// the two is shown, and how it was made smaller, can be told from any pixel.
std::vector<std::uint8_t> RedAtOne() {
  return host_testing::TwoColourPng(16, 16, kRed, kRed);
}
std::vector<std::uint8_t> CheckerAtTwo() {
  gfx::Bitmap bitmap = gfx::Bitmap::create(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) bitmap.set_pixel(x, y, (x + y) % 2 == 0 ? kBlue : kGreen);
  }
  return host_testing::PngOf(bitmap);
}

class MenuIconScaleTest : public MenuTest {
 protected:
  explicit MenuIconScaleTest(double scale) : MenuTest(scale), scale_(scale) {}

  // Opens a menu of the red picture alone, the red picture with the checker at 2, and a checked
  // item, and hands `look` their items.
  void Look(const std::function<void(const MenuItem& alone, const MenuItem& paired,
                                     const MenuItem& checked)>& look) {
    MakeOwner();
    const std::vector<std::uint8_t> red = RedAtOne();
    const std::vector<std::uint8_t> checker = CheckerAtTwo();
    PopupMenu menu;
    menu.AddItem("Alone", red);
    menu.AddItem("Paired", red, {.icon_at_two = checker});
    menu.AddItem("Checked", {}, {.state = kMenuItemChecked});
    bool looked = false;
    script.Then(1, [&] {
      const os::Window window = TopMenu();
      const MenuItem* items[] = {ItemOf(window, 0), ItemOf(window, 1), ItemOf(window, 2)};
      if (items[0] != nullptr && items[1] != nullptr && items[2] != nullptr) {
        look(*items[0], *items[1], *items[2]);
        looked = true;
      }
      desktop.post_message(window, os::WM_CLOSE, 0, 0);
    });
    PopupAt(menu, {300, 200});
    EXPECT_TRUE(looked);
  }

  // The device pixels of the 16-unit picture centred in the icon box, less a pixel all round
  // (where it meets what is beside it).
  std::vector<Argb> PictureInside(const MenuItem& item) const {
    const RectF box = MenuItemIconBox();
    const double left = (box.x + 2) * scale_;
    const double top = (box.y + 2) * scale_;
    const int side = static_cast<int>(16 * scale_);
    std::vector<Argb> pixels;
    for (int y = static_cast<int>(top) + 1; y < static_cast<int>(top) + side - 1; ++y) {
      for (int x = static_cast<int>(left) + 1; x < static_cast<int>(left) + side - 1; ++x) {
        pixels.push_back(item.canvas.get_pixel(x, y));
      }
    }
    return pixels;
  }

  double scale_;
};

class MenuIconAtOneTest : public MenuIconScaleTest {
 protected:
  MenuIconAtOneTest() : MenuIconScaleTest(1.0) {}
};
class MenuIconAtOneAndAHalfTest : public MenuIconScaleTest {
 protected:
  MenuIconAtOneAndAHalfTest() : MenuIconScaleTest(1.5) {}
};
class MenuIconAtTwoTest : public MenuIconScaleTest {
 protected:
  MenuIconAtTwoTest() : MenuIconScaleTest(2.0) {}
};

TEST_F(MenuIconAtOneTest, ThePictureAtTwoChangesNoPixel) {
  Look([&](const MenuItem& alone, const MenuItem& paired, const MenuItem&) {
    const std::vector<Argb> shown = PictureInside(paired);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kRed), static_cast<long>(shown.size()));
    // Apart from its text the item is the one without a picture at 2, pixel for pixel.
    const RectF box = MenuItemIconBox();
    int differing = 0;
    for (int y = 0; y < alone.canvas.height(); ++y) {
      for (int x = 0; x < static_cast<int>(box.x + box.width); ++x) {
        differing += alone.canvas.get_pixel(x, y) != paired.canvas.get_pixel(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
  });
}

TEST_F(MenuIconAtTwoTest, ThePictureAtTwoAndTheCheckMarkAtTwoAreShownPixelForPixel) {
  Look([&](const MenuItem& alone, const MenuItem& paired, const MenuItem& checked) {
    // Without a picture at 2 the one at 1 is enlarged: red still.
    const std::vector<Argb> enlarged = PictureInside(alone);
    EXPECT_EQ(std::count(enlarged.begin(), enlarged.end(), kRed),
              static_cast<long>(enlarged.size()));
    // The checker, not one pixel of it blurred.
    const RectF box = MenuItemIconBox();
    const int left = static_cast<int>(2 * (box.x + 2));
    const int top = static_cast<int>(2 * (box.y + 2));
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        wrong += paired.canvas.get_pixel(left + x, top + y) != ((x + y) % 2 == 0 ? kBlue : kGreen);
      }
    }
    EXPECT_EQ(wrong, 0);
    // The check mark is its drawing for 2, at the box's corner (it fills the box).
    const ImagePtr mark = LoadImageFromBytes(resources::CheckMark2x(), {.scale = 2.0});
    ASSERT_TRUE(mark);
    const gfx::Bitmap& drawn = mark->bitmap();
    ASSERT_EQ(drawn.width(), static_cast<int>(box.width));
    int differing = 0;
    for (int y = 0; y < drawn.pixel_height(); ++y) {
      for (int x = 0; x < drawn.pixel_width(); ++x) {
        differing +=
            checked.canvas.get_pixel(static_cast<int>(2 * box.x) + x,
                                     static_cast<int>(2 * box.y) + y) != drawn.get_pixel(x, y);
      }
    }
    EXPECT_EQ(differing, 0);
  });
}

TEST_F(MenuIconAtOneAndAHalfTest, ThePictureAtTwoIsMadeSmallerByAveraging) {
  Look([&](const MenuItem& alone, const MenuItem& paired, const MenuItem&) {
    const std::vector<Argb> enlarged = PictureInside(alone);
    EXPECT_EQ(std::count(enlarged.begin(), enlarged.end(), kRed),
              static_cast<long>(enlarged.size()));
    // Every pixel a mixture of the checker's two colours: none of the picture at 1, and none
    // mostly one colour, as pixels picked or interpolated from the checker would be (a filter
    // that averages what each pixel covers keeps at least 96 of the weaker colour here, one
    // that interpolates between neighbours only 69).
    for (const Argb p : PictureInside(paired)) {
      EXPECT_LT(host_testing::RedOf(p), 0x20) << std::hex << p;
      EXPECT_GT(host_testing::GreenOf(p), 80) << std::hex << p;
      EXPECT_GT(host_testing::BlueOf(p), 80) << std::hex << p;
    }
  });
}

}  // namespace
}  // namespace directui::menu_testing
