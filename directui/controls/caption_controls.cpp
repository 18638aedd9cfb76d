/*
 * Fills the caption-element registry with factories that build a host's window icon as a Picture,
 * its title as a Label and its caption buttons as CaptionButtons. Each factory creates its element
 * at the given rectangle and hands back ownership, or null when that element's Create fails.
 * SetTitleText changes the title later without rebuilding it. RegisterCaptionControls must run
 * before any host asks the registry for caption elements.
 */
#include "directui/controls/caption_controls.h"

#include <memory>

#include "directui/controls/caption_buttons.h"
#include "directui/controls/label.h"
#include "directui/controls/picture.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/host/caption_elements.h"

namespace directui {

namespace {

// Text effect 3 is one of the glow effects listed in LabelOptions.
constexpr int kTitleEffect = 3;

std::unique_ptr<Element> MakeIcon(const HostWindow& window, const RectF& r,
                                  const platform::os::Icon* icon) {
  auto picture = std::make_unique<Picture>();
  if (picture->CreateFromIcon(window, r.x, r.y, r.width, r.height, icon) == nullptr) return nullptr;
  return picture;
}

std::unique_ptr<Element> MakeTitle(const HostWindow& window, const RectF& r,
                                   const std::string& text) {
  auto label = std::make_unique<Label>();
  // White at alpha 250, but auto_text_colour makes the label draw white or black by the darkness
  // under it, keeping this alpha.
  const LabelOptions options{.text = text,
                             .text_colour = MakeArgb(0xFFFFFF, 250),
                             .multi_line = 0,
                             .auto_text_colour = 1,
                             .trimming = platform::gfx::StringTrimming::ellipsis_character,
                             .text_effect = kTitleEffect};
  if (label->Create(window, r.x, r.y, r.width, r.height, options) == nullptr) return nullptr;
  return label;
}

// The element must be one MakeTitle built, because the static_cast does not check its type.
void SetTitleText(Element& title, const std::u16string& text) {
  static_cast<Label&>(title).SetTextWide(text);
}

std::unique_ptr<Element> MakeButton(const HostWindow& window, const RectF& r, std::uint32_t code) {
  auto button = std::make_unique<CaptionButtons>();
  if (button->Create(window, r.x, r.y, r.width, r.height, code) == nullptr) return nullptr;
  return button;
}

}  // namespace

void RegisterCaptionControls() {
  CaptionElementClasses& classes = CaptionElementRegistry();
  classes.icon = MakeIcon;
  classes.title = MakeTitle;
  classes.set_title_text = SetTitleText;
  classes.button = MakeButton;
}

}  // namespace directui
