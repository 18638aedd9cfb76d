// What an open menu looks like: the panel, its shadow and strip, and each kind of item, read
// from the pixels the menu window shows and from the items' own canvases.
#include <cmath>
#include <string>
#include <vector>

#include "directui/core/host/host_fixture.h"
#include "menu_fixture.h"

namespace directui::menu_testing {
namespace {

// Holds straight, not premultiplied, channels as doubles, so blends keep their fractions until the
// comparison.
struct Rgba {
  double a, r, g, b;  // straight, 0..255
};

// Splits packed ARGB into its four 8-bit channels: 0xFFCC2200 gives a 255, r 204, g 34, b 0.
Rgba Straight(Argb c) {
  return {static_cast<double>(c >> 24), static_cast<double>((c >> 16) & 0xFF),
          static_cast<double>((c >> 8) & 0xFF), static_cast<double>(c & 0xFF)};
}

// `top` drawn over `bottom`, both straight.
Rgba Over(Rgba top, Rgba bottom) {
  // Source-over for straight colours: result alpha is ta + ba(1 − ta), and each channel is
  // weighted by its layer's coverage, then divided by that alpha; black at 125 over white at 117
  // gives alpha about 185 and grey about 82.
  const double ta = top.a / 255, ba = bottom.a / 255;
  const double a = ta + ba * (1 - ta);
  const auto mix = [&](double t, double b) { return (t * ta + b * ba * (1 - ta)) / a; };
  return {a * 255, mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
}

::testing::AssertionResult Near(Argb shown, Rgba expected, double tolerance = 3) {
  const Rgba s = Straight(shown);
  if (std::abs(s.a - expected.a) <= tolerance && std::abs(s.r - expected.r) <= tolerance &&
      std::abs(s.g - expected.g) <= tolerance && std::abs(s.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "shown " << std::hex << shown << std::dec << ", expected about (" << expected.a << ", "
         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

class MenuPaintTest : public MenuTest {
 protected:
  // Opens the menu, runs `look` on it once it shows, and closes it again.
  void Look(PopupMenu& menu, std::function<void(os::Window)> look, bool hover_first = false) {
    // Clearing first gives each call, including each pass of a loop of cases, only its own steps;
    // with hover_first an extra step moves the pointer onto item 0 a step before the look, so the
    // highlight has been painted.
    script.Clear();
    if (hover_first) script.Then(1, [&] { display.move_pointer(ItemCentre(TopMenu(), 0)); });
    script.Then(1, [&, look] {
      look(TopMenu());
      desktop.post_message(TopMenu(), os::WM_CLOSE, 0, 0);
    });
    // PopupAt returns only after the step posts WM_CLOSE, so Finished then confirms the look ran.
    PopupAt(menu, {300, 200});
    EXPECT_TRUE(script.Finished());
  }

  // Straight ARGB of what the menu window shows at a point of its own.
  Argb Shown(os::Window menu, int x, int y) const {
    // window_pixels gives premultiplied pixels; Unpremultiply makes them straight so they compare
    // with Straight and Over values.
    return gfx::Unpremultiply(display.window_pixels(menu).at(x, y));
  }
};

TEST_F(MenuPaintTest, ThePanelHasFourShadowRingsAndTheAccentStrip) {
  MakeOwner();
  struct Case {
    const char* what;
    Argb accent;
    Rgba strip_colour;
  };
  // With accent 0 the strip is drawn in the owner's background colour, 0x113399 here.
  const std::vector<Case> cases = {
      {"the menu's accent colour", 0xFFCC2200, {255, 0xCC, 0x22, 0x00}},
      {"without one, the owner's background", 0, {255, 0x11, 0x33, 0x99}},
  };
  for (const Case& c : cases) {
    PopupMenu menu;
    menu.AddItem("one", {});
    menu.AddItem("two", {});
    menu.SetMenuWidth(120);
    menu.SetAccentColour(c.accent);
    Look(menu, [&](os::Window window) {
      // y 30 is where item 0, from 8 to 30, meets item 1, so no item paint covers this point.
      const int middle = 30;  // between the two items, at the left edge
      const Rgba panel{234, 255, 255, 255};
      EXPECT_TRUE(Near(Shown(window, 110, middle), panel)) << c.what << ": the panel";
      // The first ring lies on the panel's smoothed edge, which covers half that column.
      EXPECT_TRUE(Near(Shown(window, 6, middle), Over({125, 0, 0, 0}, {117, 255, 255, 255})))
          << c.what;
      // Alpha falls outward, 0x23, 0x0F, 0x05, then 0 at x 2, so the rings cover columns 3 to 6.
      EXPECT_EQ(Shown(window, 5, middle) >> 24, 0x23u) << c.what;
      EXPECT_EQ(Shown(window, 4, middle) >> 24, 0x0Fu) << c.what;
      EXPECT_EQ(Shown(window, 3, middle) >> 24, 0x05u) << c.what;
      EXPECT_EQ(Shown(window, 2, middle) >> 24, 0x00u) << c.what;
      Rgba strip = c.strip_colour;
      // The strip is drawn at alpha 102 whatever alpha its source colour has.
      strip.a = 102;
      EXPECT_TRUE(Near(Shown(window, 20, middle), Over(strip, panel)))
          << c.what << ": the strip at 102 over the panel";
    });
  }
}

TEST_F(MenuPaintTest, AHighlightedItemIsFilledAndItsTextLightOrDarkByTheFill) {
  MakeOwner();
  struct Case {
    const char* what;
    Argb accent;
    bool light_text;
  };
  const std::vector<Case> cases = {
      {"a dark fill takes white text", 0xFF203060, true},
      {"a light fill takes dark text", 0xFFF0D070, false},
  };
  for (const Case& c : cases) {
    PopupMenu menu;
    // Both items carry the same accent, so they differ only in whether the item is highlighted.
    menu.AddItem("WWWWWW", {}, {.accent_colour = c.accent});
    menu.AddItem("WWWWWW", {}, {.accent_colour = c.accent});
    menu.SetMenuWidth(200);  // room right of the text
    Look(
        menu,
        [&](os::Window window) {
          const MenuItem* lit = ItemOf(window, 0);
          const MenuItem* plain = ItemOf(window, 1);
          // hover_first put the pointer on item 0, so its last paint must be in state 1 before its
          // pixels mean anything.
          ASSERT_EQ(lit->last_painted_state(), 1) << c.what;
          const int w = static_cast<int>(lit->bounds.width);
          // Point (w − 10, 11) lies right of the text, inside the fill, so it shows the accent
          // exactly.
          EXPECT_EQ(lit->canvas.get_pixel(w - 10, 11), c.accent) << c.what;
          EXPECT_EQ(plain->canvas.get_pixel(w - 10, 11) >> 24, 0u) << c.what << ": no fill";
          // The text's strongest pixels in the text's box.
          int lightest = 0, darkest = 255 * 3;
          for (int y = 6; y < 20; ++y) {
            for (int x = 30; x < w - 10; ++x) {
              const Argb p = lit->canvas.get_pixel(x, y);
              const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
              lightest = std::max(lightest, sum);
              darkest = std::min(darkest, sum);
            }
          }
          const int fill = static_cast<int>(((c.accent >> 16) & 0xFF) + ((c.accent >> 8) & 0xFF) +
                                            (c.accent & 0xFF));
          if (c.light_text) {
            // White text must pass 3 × 0xE0 = 672; for fill 0x203060 the sum is 32 + 48 + 96 =
            // 176, so no pixel may fall below 170.
            EXPECT_GT(lightest, 3 * 0xE0) << c.what;
            EXPECT_GE(darkest, fill - 6) << c.what << ": nothing darker than the fill";
          } else {
            // Dark text must fall below 3 × 0x30 = 144; for fill 0xF0D070 the sum is 240 + 208 +
            // 112 = 560, so no pixel may pass 566.
            EXPECT_LT(darkest, 3 * 0x30) << c.what;
            EXPECT_LE(lightest, fill + 6) << c.what << ": nothing lighter than the fill";
          }
        },
        true);
  }
}

TEST_F(MenuPaintTest, ASeparatorIsOneGreyLine) {
  MakeOwner();
  PopupMenu menu;
  menu.AddItem("a", {});
  menu.AddItem("", {}, {.kind = kMenuSeparator});
  menu.AddItem("b", {});
  Look(menu, [&](os::Window window) {
    const MenuItem* separator = ItemOf(window, 1);
    // Only row 1 is painted, across from x 0; rows 0 and 2 stay fully clear.
    const int w = static_cast<int>(separator->bounds.width);
    for (const int x : {0, 10, w - 3}) {
      EXPECT_EQ(separator->canvas.get_pixel(x, 1), 0xFEB7C3CCu) << x;
      EXPECT_EQ(separator->canvas.get_pixel(x, 0) >> 24, 0u) << x;
      EXPECT_EQ(separator->canvas.get_pixel(x, 2) >> 24, 0u) << x;
    }
    EXPECT_EQ(separator->canvas.get_pixel(w - 1, 1) >> 24, 0u) << "it stops 2 short of the end";
  });
}

// All four items have the same text, so they differ only in the icon box: none, a decodable red 16
// × 16 picture, bytes that do not decode, and a checked item with the red picture.
TEST_F(MenuPaintTest, TheIconBoxShowsTheIconTheCheckMarkOrNothing) {
  MakeOwner();
  const std::vector<std::uint8_t> red = host_testing::TwoColourPng(16, 16, 0xFFFF0000, 0xFFFF0000);
  const std::vector<std::uint8_t> broken = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
  PopupMenu menu;
  menu.AddItem("Same", {});
  menu.AddItem("Same", red);
  menu.AddItem("Same", broken);
  menu.AddItem("Same", red, {.state = kMenuItemChecked});
  // How many pixels of the icon box are drawn, and how many of them red.
  struct Ink {
    int drawn = 0;
    int red = 0;
  };
  // Scans the 20 × 20 box from (2, 1) to (21, 20), counting pixels of alpha 0x40 or more as drawn,
  // and among them as red those with red above 0xC0 and blue below 0x40.
  const auto ink = [](const MenuItem* item) {
    Ink counted;
    for (int y = 1; y < 21; ++y) {
      for (int x = 2; x < 22; ++x) {
        const Argb p = item->canvas.get_pixel(x, y);
        if ((p >> 24) < 0x40) continue;
        ++counted.drawn;
        if (((p >> 16) & 0xFF) > 0xC0 && (p & 0xFF) < 0x40) ++counted.red;
      }
    }
    return counted;
  };
  Look(menu, [&](os::Window window) {
    const Ink none = ink(ItemOf(window, 0));
    const Ink icon = ink(ItemOf(window, 1));
    // The checked item has the red picture too, so its count of no red shows the check mark
    // replaces the icon.
    const Ink check = ink(ItemOf(window, 3));
    EXPECT_EQ(none.drawn, 0);
    // All 256 pixels red means the picture is drawn at its own 16 × 16 size, wholly inside the
    // box.
    EXPECT_EQ(icon.red, 16 * 16) << "the 16 x 16 picture, centred in the box";
    EXPECT_GT(check.drawn, 10) << "the check mark in place of the icon";
    EXPECT_EQ(check.red, 0);
    // The picture that does not decode leaves the item as if it had none.
    const MenuItem* plain = ItemOf(window, 0);
    const MenuItem* undecodable = ItemOf(window, 2);
    int differing = 0, text = 0;
    // Every pixel of both items across their whole width is compared; no difference, with the text
    // present, means the picture that fails to decode adds nothing to the item.
    for (int y = 0; y < 22; ++y) {
      for (int x = 0; x < static_cast<int>(plain->bounds.width); ++x) {
        differing += plain->canvas.get_pixel(x, y) != undecodable->canvas.get_pixel(x, y) ? 1 : 0;
        text += (undecodable->canvas.get_pixel(x, y) >> 24) > 0x80 ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(text, 10) << "its text is there";
  });
}

}  // namespace
}  // namespace directui::menu_testing
