/*
 * Paints a menu window's background: the surface is cleared to transparent, a translucent rounded
 * white panel is filled, and four shadow outlines follow, each one pixel further out with a larger
 * corner and a fainter alpha. The strip behind the icons is filled and outlined in the accent
 * colour held in the window's property or, without one, the owner host's background colour.
 * ColourRefOf turns an Argb into the red-lowest form used for that strip colour.
 */
#include "directui/controls/popup_menu_background.h"

#include <array>

#include "directui/controls/popup_menu_geometry.h"
#include "directui/controls/popup_menu_properties.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/inflate_rect_f.h"
#include "directui/core/drawing/round_rect.h"
#include "directui/core/host/host_record.h"

namespace directui {

namespace gfx = platform::gfx;

namespace {

// Alphas are out of 255.
constexpr int kPanelAlpha = 234;
constexpr float kPanelCorner = 4;
constexpr int kStripAlpha = 102;
constexpr int kStripOutlineAlpha = 51;
constexpr float kStripCorner = 3;

struct ShadowRing {
  float corner;
  Argb colour;
};
// From the panel's edge outwards, a pixel apart.
constexpr std::array<ShadowRing, 4> kShadowRings{
    {{4, 0x7D000000}, {7, 0x23000000}, {10, 0x0F000000}, {13, 0x05000000}}};

// The strip's colour, red lowest: the menu's accent without its alpha, or the background colour
// of the owner's host.
std::uint32_t StripColour(platform::os::Desktop& desktop, platform::os::Window window) {
  // A non-zero property is the menu's accent; its own alpha is dropped, since the strip uses
  // kStripAlpha and kStripOutlineAlpha.
  const auto accent = static_cast<Argb>(desktop.get_prop(window, kMenuAccentProperty));
  if (accent != 0) return ColourRefOf(accent);
  const HostRecord* owner_host = GetHostRecord({&desktop, MenuTreeOwner(desktop, window)});
  // Without a host record the colour is 0, still drawn at the strip's alphas.
  return owner_host != nullptr ? owner_host->background_colour : 0;
}

}  // namespace

std::uint32_t ColourRefOf(Argb colour) {
  const ArgbParts parts = SplitArgb(colour);
  // Red 0x12, green 0x34 and blue 0x56 give 0x563412.
  return static_cast<std::uint32_t>(parts.red | (parts.green << 8) | (parts.blue << 16));
}

void PaintMenuBackground(platform::os::Desktop& desktop, platform::os::Window window,
                         gfx::Graphics& graphics, int width, int height) {
  const MenuSize menu{width, height};
  // An alpha of 0 leaves everything outside the panel and its shadows see-through.
  graphics.clear(MakeArgb(0xFFFFFF, 0));
  RectF ring = MenuPanelRect(menu);
  FillRoundRect(graphics, ring, kPanelCorner, MakeArgb(0xFFFFFF, kPanelAlpha));
  for (const ShadowRing& shadow : kShadowRings) {
    DrawRoundRect(graphics, ring, shadow.corner, shadow.colour, gfx::DashStyle::solid);
    // Moving the corner by -1 and growing by 2 puts the next ring one pixel further out on every
    // side.
    InflateRectF(-1, -1, 2, 2, ring);
  }
  const std::uint32_t colour = StripColour(desktop, window);
  const gfx::Path strip =
      RoundRectPath(MenuAccentRect(menu), kStripCorner, gfx::FillMode::alternate);
  graphics.fill_path(CreateSolidBrush(MakeArgb(colour, kStripAlpha)), strip);
  graphics.draw_path(CreatePen(MakeArgb(colour, kStripOutlineAlpha)), strip);
}

}  // namespace directui
