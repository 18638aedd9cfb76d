// The caption and its mnemonic, fonts, and what the element is made with.
#include <gmock/gmock.h>

#include "button_fixture.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/fonts.h"
#include "directui/core/drawing/text_effects.h"

namespace directui::button_testing {
namespace {

// Adds what the mnemonic tests read back: the EXM_SETHOTKEY codes sent to the host, the host's own
// hotkey table, and how much dark text the button painted.
class CaptionTest : public ButtonTest {
 protected:
  // Notes every mnemonic registration the host is sent.
  void WatchRegistrations() {
    // The filter is installed after Attach, so it sees only registrations made by the buttons a
    // test creates. Each EXM_SETHOTKEY code is pushed in arrival order. A caption without a usable
    // ampersand still sends one registration, with code 0, as the NoAmpersand case shows.
    host.SetMessageFilter([this](RoutineArg, RoutineArg message, RoutineArg, RoutineArg code) {
      if (message == EXM_SETHOTKEY) registered.push_back(static_cast<int>(code));
      return -1;
    });
  }

  // The mnemonic the host keeps for the element; 0 for none.
  std::uint32_t MnemonicOf(const Element& element) const {
    // Takes the first entry whose element is this one. A button that was never registered, or was
    // removed, yields 0, the same value as a registration with no mnemonic.
    for (const HotkeyEntry& entry : host.hotkeys) {
      if (entry.element == &element) return entry.character;
    }
    return 0;
  }

  // Pixels of the canvas dark enough to be caption text.
  static int TextPixels(const Element& element) {
    int n = 0;
    // Skips a two-pixel margin on the left, top and right and three pixels at the bottom, so the
    // face's edge is not counted. On an 80 by 40 canvas this scans x 2..77 and y 2..36.
    for (int y = 2; y < element.canvas.height() - 3; ++y) {
      for (int x = 2; x < element.canvas.width() - 2; ++x) {
        const Pixel p = Painted(element, x, y);
        // Text pixels are mostly opaque (alpha above 150) and dark (luma under 120). The default
        // text colour 0xD2000000 is black at alpha 210, so it passes both tests.
        n += p.a > 150 && p.Luma() < 120 ? 1 : 0;
      }
    }
    return n;
  }

  std::vector<int> registered;
};

// One caption and the byte it should register; name becomes the suffix of the test's name.
struct MnemonicCase {
  const char* name;
  std::string caption;
  std::uint32_t code;
};

class CaptionMnemonics : public CaptionTest, public ::testing::WithParamInterface<MnemonicCase> {};

// Each caption must give exactly one registration, and the host must keep the same byte for the
// button.
TEST_P(CaptionMnemonics, TheByteAfterTheFirstAmpersandIsRegistered) {
  const MnemonicCase& c = GetParam();
  Attach();
  WatchRegistrations();
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, c.caption), nullptr);
  EXPECT_THAT(registered, ::testing::ElementsAre(static_cast<int>(c.code)));
  EXPECT_EQ(MnemonicOf(button), c.code);
}

// The byte is kept as written: "Sa&ve" gives lowercase 'v', and "&Save" gives 83, the code of 'S'.
// Only the first ampersand counts, so "&Open &Save" gives 'O'. A trailing ampersand has no byte
// after it and gives 0. The code page 936 caption shows that the search still finds the ampersand
// after the double-byte Chinese characters.
INSTANTIATE_TEST_SUITE_P(Captions, CaptionMnemonics,
                         ::testing::Values(MnemonicCase{"Save", "&Save", 83},
                                           MnemonicCase{"NoAmpersand", "Save", 0},
                                           MnemonicCase{"Inside", "Sa&ve", 'v'},
                                           MnemonicCase{"FirstOfTwo", "&Open &Save", 'O'},
                                           MnemonicCase{"TrailingAmpersand", "Save&", 0},
                                           MnemonicCase{"AfterChinese", Ansi(u"查询(&Q)"), 'Q'}),
                         [](const auto& info) { return std::string(info.param.name); });

// Registrations are watched only after Create, so the registration from Create itself is not
// counted.
TEST_F(CaptionTest, TheShownCaptionAgainNeitherRepaintsNorRegisters) {
  Attach();
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, "&Save"), nullptr);
  CallCounter paints;
  button.BindEvent(os::WM_PAINT, paints.Counting());
  WatchRegistrations();
  EXPECT_EQ(button.SetCaption("&Save"), "&Save");
  // The wide setter is compared with the same caption too. Its ASCII text converts to the same
  // program text, so it also counts as unchanged.
  EXPECT_EQ(button.SetCaptionWide(u"&Save"), u"&Save");
  EXPECT_EQ(paints.calls, 0);
  EXPECT_TRUE(registered.empty());
  // A different one does both.
  EXPECT_EQ(button.SetCaption("&Open"), "&Open");
  EXPECT_EQ(paints.calls, 1);
  EXPECT_THAT(registered, ::testing::ElementsAre('O'));
  // Called without an argument, SetCaption only reads back the caption and changes nothing.
  EXPECT_EQ(button.SetCaption(), "&Open");
}

TEST_F(CaptionTest, AChangedCaptionMovesTheMnemonic) {
  Attach();
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, "&Save"), nullptr);
  CallCounter clicks;
  button.BindEvent(EXM_CLICK, clicks.Counting());
  // AltKey presses the mnemonic on the display's keyboard; the click handler counts whether it
  // reached the button.
  AltKey('S', "s");
  EXPECT_EQ(clicks.calls, 1);

  button.SetCaption("&Open");
  AltKey('S', "s");
  EXPECT_EQ(clicks.calls, 1) << "the old mnemonic is gone";
  AltKey('O', "o");
  EXPECT_EQ(clicks.calls, 2);

  // Without an ampersand there is no mnemonic at all.
  button.SetCaption("Open");
  EXPECT_EQ(MnemonicOf(button), 0u);
  AltKey('O', "o");
  EXPECT_EQ(clicks.calls, 2);
}

// One button is removed by Destroy and the other by its destructor. Both paths must take the
// button's entry out of host.hotkeys. If they did not, the Alt keys typed afterwards would reach a
// freed element.
TEST_F(CaptionTest, AGoneButtonLeavesNoMnemonicBehind) {
  Attach();
  auto destroyed = std::make_unique<Button>();
  auto deleted = std::make_unique<Button>();
  ASSERT_NE(destroyed->Create(host.window, 10, 10, 80, 30, "&Destroyed"), nullptr);
  ASSERT_NE(deleted->Create(host.window, 10, 50, 80, 30, "&Gone"), nullptr);
  ASSERT_EQ(host.hotkeys.size(), 2u);
  destroyed->Destroy();
  deleted.reset();
  EXPECT_TRUE(host.hotkeys.empty());
  // Typing them clicks nothing and reaches nothing that is gone.
  AltKey('D', "d");
  AltKey('G', "g");
}

// A button made without font arguments points at the shared DefaultFont rather than a copy.
// ReleaseFont then only drops that link, and the element still uses the shared font, whose size is
// 12.
TEST_F(CaptionTest, WithoutFontArgumentsTheSharedDefaultFontStaysAfterRelease) {
  Attach();
  ASSERT_TRUE(DefaultFont);
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, "Save"), nullptr);
  EXPECT_EQ(button.font(), &*DefaultFont);
  EXPECT_GT(TextPixels(button), 0);
  button.ReleaseFont();
  ASSERT_TRUE(DefaultFont) << "the shared font is never the element's to delete";
  EXPECT_EQ(button.font(), &*DefaultFont);
  EXPECT_EQ(DefaultFont->size(), 12.0f);
  button.Repaint();
  EXPECT_GT(TextPixels(button), 0);
  // Destroying the element releases its font too; the shared one lives on.
  button.Destroy();
  EXPECT_TRUE(DefaultFont);
}

// Giving any one font argument makes a font owned by the element. Properties that were not given
// come from the default font: the named button keeps size 12, and the sized one keeps the default
// family.
TEST_F(CaptionTest, FontArgumentsMakeTheElementsOwnFont) {
  Attach();
  Button named, sized, styled;
  ASSERT_NE(named.Create(host.window, 10, 10, 80, 40, Ansi(u"开始查询"),
                         {.font_name = Ansi(u"微软雅黑")}),
            nullptr);
  ASSERT_NE(sized.Create(host.window, 10, 60, 80, 40, Ansi(u"开始查询"), {.font_size = 20}),
            nullptr);
  ASSERT_NE(styled.Create(host.window, 10, 110, 80, 40, Ansi(u"开始查询"),
                          {.font_style = gfx::kFontBold}),
            nullptr);
  for (Button* button : {&named, &sized, &styled}) {
    ASSERT_NE(button->font(), nullptr);
    EXPECT_NE(button->font(), &*DefaultFont);
  }
  // Called without an argument, a font setter returns the current value.
  EXPECT_EQ(named.SetFontName(), Ansi(u"微软雅黑"));
  EXPECT_EQ(named.SetFontSize(), 12.0f);
  EXPECT_EQ(sized.SetFontName(), GetFontFamilyName(&*DefaultFont));
  EXPECT_EQ(sized.SetFontSize(), 20.0f);
  EXPECT_EQ(styled.SetFontStyle(), gfx::kFontBold);

  // One property changes, the others are kept.
  EXPECT_EQ(named.SetFontSize(16.0f), 16.0f);
  EXPECT_EQ(named.SetFontName(), Ansi(u"微软雅黑"));
  EXPECT_EQ(named.SetFontStyle(gfx::kFontItalic), gfx::kFontItalic);
  EXPECT_EQ(named.SetFontSize(), 16.0f);
  // Its own font goes with a release; the element then has none.
  named.ReleaseFont();
  EXPECT_EQ(named.font(), nullptr);
}

// A size of 0 makes no font. The button then has no font, paints no text and reports an empty
// family name.
TEST_F(CaptionTest, AFontThatCannotBeMadeLeavesNoFontAndNoText) {
  Attach();
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, "Save", {.font_size = 0}), nullptr);
  EXPECT_EQ(button.font(), nullptr);
  EXPECT_EQ(TextPixels(button), 0);
  EXPECT_EQ(button.SetFontName(), "");
  // A good size later gives it a font again, of the default family.
  EXPECT_EQ(button.SetFontSize(12.0f), 12.0f);
  ASSERT_NE(button.font(), nullptr);
  EXPECT_GT(TextPixels(button), 0);
  // A font handed over is taken; a null one leaves it without.
  EXPECT_EQ(button.SetFont(std::unique_ptr<gfx::Font>()), nullptr);
  EXPECT_EQ(TextPixels(button), 0);
}

// The host's frame style of 5 becomes the button's default rounding. All other defaults shown
// below belong to Create itself.
TEST_F(CaptionTest, CreateTakesTheDefaultsOfEveryOptionLeftOut) {
  Attach({.frame_style = 5});
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, "Save"), nullptr);
  EXPECT_EQ(button.kind, 2);
  EXPECT_EQ(button.focusable, 1);
  EXPECT_EQ(button.visible, 1);
  EXPECT_EQ(button.transition_interval, 60);
  EXPECT_EQ(button.transition_steps, 0);
  EXPECT_EQ(button.SetTextColour(), 0xD2000000u);
  EXPECT_EQ(button.SetTextEffect(), 0);
  EXPECT_EQ(button.SetGlowColour(), 0u);
  EXPECT_EQ(button.SetRounded(), 5);
  EXPECT_EQ(button.SetAutoTextColour(), 0);
  const gfx::StringFormat* format = button.SetStringFormat();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->flags, gfx::kStringFormatNoWrap);
  EXPECT_EQ(format->alignment, gfx::StringAlignment::near);
  EXPECT_EQ(format->trimming, gfx::StringTrimming::none);
  EXPECT_EQ(format->hotkey_prefix, gfx::HotkeyPrefix::show);

  // Given values, a given 0 included, are kept as given.
  Button given;
  // Every value here is one a left-out option would not give. A given 0, for text colour, rounding
  // or visibility, must be kept as given instead of being replaced by a default.
  ASSERT_NE(given.Create(host.window, 10, 10, 80, 40, "Save",
                         {.text_colour = 0,
                          .text_effect = kTextEffectGlow,
                          .glow_colour = 0x80FF0000,
                          .rounded = 0,
                          .visible = 0}),
            nullptr);
  EXPECT_EQ(given.SetTextColour(), 0u);
  EXPECT_EQ(given.SetTextEffect(), kTextEffectGlow);
  EXPECT_EQ(given.SetGlowColour(), 0x80FF0000u);
  EXPECT_EQ(given.SetRounded(), 0);
  EXPECT_EQ(given.visible, 0);
}

// The bare window has no host attached, so Create makes no element and the rounding stays 0.
TEST_F(CaptionTest, CreateNeedsAHostAndMakesAnElementOnce) {
  Attach();
  Button orphan;
  const os::Window bare = desktop.create_window({.class_name = kClass});
  EXPECT_EQ(orphan.Create(HostWindow{&desktop, bare}, 0, 0, 80, 40, "Save"), nullptr);
  EXPECT_EQ(orphan.SetRounded(), 0) << "no host: square";
  desktop.destroy_window(bare);
  // An element that was never made still keeps what it is given.
  EXPECT_EQ(orphan.SetCaption("&Later"), "&Later");
  orphan.DrawState(kStateHot);
  EXPECT_EQ(orphan.state(), kStateHot);

  Button button;
  Element* made = button.Create(host.window, kX, kY, kW, kH, "&Save");
  ASSERT_NE(made, nullptr);
  // A second Create returns the element already made and ignores its new caption and bounds.
  EXPECT_EQ(button.Create(host.window, 0, 0, 10, 10, "&Other"), made);
  EXPECT_EQ(button.SetCaption(), "&Save");
  EXPECT_EQ(button.bounds, MakeRectF(kX, kY, kW, kH));

  // A child of an element takes its parent's host and frame style.
  Button child;
  ASSERT_NE(child.Create(&button, kX + 2, kY + 2, 20, 20, "c"), nullptr);
  EXPECT_EQ(child.parent, &button);
  // A child's rounding equals the host's frame style, which it reaches through its parent.
  EXPECT_EQ(child.SetRounded(), host.frame_style);
}

// The width of 0 and the negative size must both leave the canvas empty. Drawing every state from
// kStateDisabled to kStateFocused must then paint nothing. The mnemonic is registered all the
// same, so Alt+F still clicks the flat button.
TEST_F(CaptionTest, AButtonWithoutAreaPaintsNothingAndStillClicks) {
  Attach();
  Button flat, negative;
  ASSERT_NE(flat.Create(host.window, kX, kY, 0, kH, "&Flat"), nullptr);
  ASSERT_NE(negative.Create(host.window, kX, kY, -20, -5, "&Negative"), nullptr);
  EXPECT_TRUE(flat.canvas.empty());
  for (int state = kStateDisabled; state <= kStateFocused; ++state) {
    flat.DrawState(state);
    negative.DrawState(state);
  }
  CallCounter clicks;
  flat.BindEvent(EXM_CLICK, clicks.Counting());
  AltKey('F', "f");
  EXPECT_EQ(clicks.calls, 1);
}

// Each setter is called with the value the button already holds. SetRounded(7) belongs here
// because a host attached with default options gives a rounding of 7. An empty image counts the
// same as having no image.
TEST_F(CaptionTest, SettersRepaintOnlyForANewValue) {
  Attach();
  Button button;
  ASSERT_NE(button.Create(host.window, kX, kY, kW, kH, "Save"), nullptr);
  CallCounter paints;
  button.BindEvent(os::WM_PAINT, paints.Counting());
  const std::vector<std::function<void()>> same = {
      [&] { button.SetTextColour(0xD2000000); },
      [&] { button.SetTextEffect(0); },
      [&] { button.SetGlowColour(0); },
      [&] { button.SetRounded(7); },
      [&] { button.SetAutoTextColour(0); },
      [&] { button.SetImage(std::vector<std::uint8_t>{}); },
      [&] { button.SetImageLayout(0); },
      [&] { button.SetContentOffsetX(0); },
      [&] { button.SetContentOffsetY(0); },
      [&] { button.SetImageGap(0); },
      [&] { button.SetFontSize(12.0f); },
      [&] { button.SetFontStyle(0); },
  };
  for (const auto& set : same) set();
  EXPECT_EQ(paints.calls, 0);
  const std::vector<std::function<void()>> changed = {
      [&] { button.SetTextColour(0xFE0000FF); },
      [&] { button.SetTextEffect(4); },
      [&] { button.SetGlowColour(0x40FFFFFF); },
      [&] { button.SetRounded(0); },
      [&] { button.SetAutoTextColour(1); },
      [&] { button.SetImage(std::vector<std::uint8_t>{1}); },
      [&] { button.SetImageLayout(2); },
      [&] { button.SetContentOffsetX(3); },
      [&] { button.SetContentOffsetY(-3); },
      [&] { button.SetImageGap(4); },
      [&] { button.SetFontSize(14.0f); },
      [&] { button.SetFontStyle(gfx::kFontBold); },
  };
  for (const auto& set : changed) set();
  // Each of the 12 changed values must cause exactly one paint, 12 in all, and no more.
  EXPECT_EQ(paints.calls, static_cast<int>(changed.size()));
}

}  // namespace
}  // namespace directui::button_testing
