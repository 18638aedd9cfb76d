// How an item looks: a separator line, or icon, text and submenu arrow over an optional
// highlight.
#include "directui/controls/menu_item.h"
#include "directui/controls/popup_menu_geometry.h"
#include "directui/controls/popup_menu_properties.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/draw_border.h"
#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/image_alpha.h"
#include "directui/core/drawing/image_bytes.h"
#include "directui/core/drawing/text_effects.h"
#include "directui/core/element/element_paint.h"
#include "directui/core/host/host_record.h"
#include "resources/pictures.h"

namespace directui {

namespace gfx = platform::gfx;

namespace {

constexpr std::uint32_t kSeparatorColour = 0xCCC3B7;  // red lowest
constexpr int kHighlightAlpha = 225;                  // the owner's colour as highlight
constexpr Argb kArrowColour = 0x78000000;
constexpr Argb kLitArrowColour = 0xE6FFFFFF;
constexpr int kLitDarkTextAlpha = 230;

// The colour with its alpha scaled and truncated.
Argb WithAlphaScaled(Argb colour, float factor) {
  // The colour bytes are kept and only alpha is scaled: 0x78000000 at 0.8 has alpha 120 become 96,
  // giving 0x60000000.
  const auto alpha = static_cast<std::uint32_t>(static_cast<float>(colour >> 24) * factor);
  return (colour & 0x00FFFFFF) | (alpha << 24);
}

}  // namespace

void MenuItem::PaintItem(Element*, bool highlighted) {
  ElementPaintContext context;
  // When the paint cannot begin nothing is drawn and last_painted_state_ keeps its old value.
  if (!BeginElementPaint(this, context, std::nullopt, true)) return;
  gfx::Graphics& graphics = *context.graphics;
  if (item_.kind == kMenuSeparator) {
    PaintSeparator(graphics);
  } else {
    // The item whose submenu is open keeps the focus and stays lit.
    const bool lit = highlighted || (item_.kind == kMenuSubmenu && HasFocus() == 1);
    Argb text_colour = item_.text_colour;
    if (lit) {
      const Argb highlight = HighlightColour();
      // On a dark highlight the text turns white, otherwise black at alpha kLitDarkTextAlpha;
      // either replaces the item's own text colour.
      text_colour = IsDarkColour(highlight) ? MakeArgb(0xFFFFFF) : MakeArgb(0, kLitDarkTextAlpha);
      PaintHighlight(graphics, highlight);
    }
    PaintText(graphics, text_colour);
    // The arrow is drawn after the text, and the icon last, over both.
    if (item_.kind == kMenuSubmenu) PaintArrow(graphics, lit);
    PaintIcon(graphics);
  }
  EndElementPaint(this, context);
  // The state records the highlighted argument, not whether the item was lit, so a focused submenu
  // item painted with false is recorded as 0 though it shows lit.
  last_painted_state_ = highlighted ? 1 : 0;
}

Argb MenuItem::HighlightColour() const {
  // The item's own accent wins; otherwise the background colour of the host that owns the menu
  // tree is used at alpha kHighlightAlpha, or black at that alpha when that host has no record.
  if (item_.accent_colour != 0) return item_.accent_colour;
  const platform::os::Desktop& desktop = *host_window.desktop;
  const HostRecord* owner_host =
      GetHostRecord({host_window.desktop, MenuTreeOwner(desktop, host_window.window)});
  return MakeArgb(owner_host != nullptr ? owner_host->background_colour : 0, kHighlightAlpha);
}

void MenuItem::PaintSeparator(gfx::Graphics& graphics) {
  // A one-unit line at y 1, from x 0 to three units short of the right edge.
  DrawLine(graphics, MakeArgb(kSeparatorColour), 0, 1, bounds.width - 3, 1);
}

void MenuItem::PaintHighlight(gfx::Graphics& graphics, Argb highlight) {
  const RectF area = MenuItemHighlightRect(bounds.width, bounds.height);
  graphics.fill_rectangle(CreateSolidBrush(highlight), area);
  // The border is the highlight with its alpha scaled by 0.82, so alpha 225 becomes 184.
  DrawBorder(graphics, area, kBorderSolid, WithAlphaScaled(highlight, 0.82f));
}

void MenuItem::PaintText(gfx::Graphics& graphics, Argb colour) {
  // Text needs both the shared default font and the format built at creation; once OnDestroy has
  // reset the format, no text is drawn.
  if (!DefaultFont || !format_) return;
  // The submenu flag is passed so the text box can differ for items that carry an arrow.
  const RectF area = MenuItemTextRect(bounds.width, bounds.height, item_.kind == kMenuSubmenu,
                                      DefaultFont->line_height());
  const std::optional<Argb> glow =
      item_.glow_colour != 0 ? std::optional<Argb>(item_.glow_colour) : std::nullopt;
  DrawTextEffect(graphics, area, item_.text, &*DefaultFont, colour, *format_, item_.text_effect,
                 glow);
}

void MenuItem::PaintArrow(gfx::Graphics& graphics, bool highlighted) {
  const Argb colour = highlighted ? kLitArrowColour : kArrowColour;
  const auto arrow = SubmenuArrow(bounds.width, bounds.height);
  graphics.fill_polygon(CreateSolidBrush(colour), arrow);
  graphics.draw_polygon(CreatePen(WithAlphaScaled(colour, 0.8f)), arrow);
}

void MenuItem::PaintIcon(gfx::Graphics& graphics) {
  const bool checked = item_.state == kMenuItemChecked;
  // A checked item shows the built-in check mark in place of its own icon; NearestPicture chooses
  // between the normal and double-density bytes by the graphics scale.
  const ScaledPictureBytes picture = NearestPicture(
      checked ? resources::CheckMark() : std::span(item_.icon),
      checked ? resources::CheckMark2x() : std::span(item_.icon_at_two), graphics.scale());
  // Without picture bytes nothing is drawn and no clip is set.
  if (picture.bytes.empty()) return;
  const RectF box = MenuItemIconBox();
  // Clipping to the icon box keeps a larger picture inside it; the clip is reset once the picture
  // is drawn.
  graphics.set_clip(box);
  // A picture that does not decode draws nothing; the rest of the item is there already.
  const ImagePtr image = LoadImageFromBytes(picture.bytes, {.scale = picture.scale});
  DrawImageAt(graphics, image.get(), box, true);
  graphics.reset_clip();
}

}  // namespace directui
