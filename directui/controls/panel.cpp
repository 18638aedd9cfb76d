/*
 * Draws a group frame: a square or rounded border, optionally filled, with a title set into its
 * top edge. Create stores the options and builds an optional own font and a no-wrap,
 * ellipsis-trimming format. WM_CREATE and EXM_SIZE measure the title into title_width and
 * title_height, and WM_PAINT lays out frame and title with PanelLayout from those numbers. Setters
 * store a value and repaint, a new title being measured first. WM_DESTROY releases the font and
 * the format, after which the title is neither measured nor drawn.
 */
#include "directui/controls/panel.h"

#include <cmath>
#include <utility>

#include "directui/controls/control_setter.h"
#include "directui/controls/string_format.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/draw_border.h"
#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/fonts.h"
#include "directui/core/drawing/measure_text_ok.h"
#include "directui/core/drawing/round_rect.h"
#include "directui/core/drawing/text_effects.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/element_paint.h"
#include "directui/core/host/host_record.h"
#include "platform/os/messages.h"

namespace directui {

namespace gfx = platform::gfx;
namespace os = platform::os;

namespace {

constexpr float kCorner = 6;
constexpr float kTitleInset = 8;
constexpr float kTitleTrimSlack = 5;  // the text may reach past the gap before its ellipsis

}  // namespace

PanelGeometry PanelLayout(const RectF& r0, int title_width, int title_height, int alignment) {
  // The frame's top runs through the middle of the title line: title_height 17 gives half 8, so a
  // 200 by 100 element at y 0 gets a frame at y 9, 198 wide and 90 high.
  const float half = std::trunc(static_cast<float>(title_height) / 2);
  PanelGeometry g;
  g.frame = {r0.x + 1, r0.y + half + 1, r0.width - 2, r0.height - half - 2};
  const auto tw = static_cast<float>(title_width);
  float x = kTitleInset;
  if (alignment == kTitleCentre) {
    // Centred example: frame width 198 and title width 60 give (198 - 14 - 60) / 2 + 8 = 70.
    x = std::trunc((g.frame.width - 14 - tw) / 2 + kTitleInset);
  } else if (alignment != kTitleLeft) {
    // Any alignment other than left or centre puts the title kTitleInset from the right edge: 198
    // - 8 - 60 = 130.
    x = std::trunc(g.frame.width - kTitleInset - tw);
  }
  // The title box sits at y 2 and is one unit narrower than the measured text; Paint cuts this box
  // out of the frame.
  g.title = {x, 2, tw - 1, static_cast<float>(title_height)};
  return g;
}

const gfx::Font* Panel::CurrentFont() const {
  // The panel's own font wins over the shared default; with neither, null is answered and
  // measuring stops.
  if (own_font) return &*own_font;
  return DefaultFont ? &*DefaultFont : nullptr;
}

Element* Panel::Create(ElementParent parent, float x, float y, float width, float height,
                       const PanelOptions& options) {
  // Any earlier own font is dropped; one is built only when a name, size or style is given, the
  // rest defaulting to the current font's family, size 12 and style 0.
  own_font.reset();
  if (options.font_name || options.font_size || options.font_style) {
    own_font = CreateFontByName(options.font_name.value_or(GetFontFamilyName(CurrentFont())),
                                options.font_size.value_or(12.0f), options.font_style.value_or(0));
  }
  title_colour = options.title_colour.value_or(MakeArgb(0, 210));
  frame_colour = options.frame_colour.value_or(MakeArgb(0, 80));
  // Without a rounded option the host's frame style decides.
  rounded = options.rounded ? *options.rounded : HostFrameStyle(parent);
  StringFormat format;
  format.Create({.flags = gfx::kStringFormatNoWrap, .owns = 0});
  format.Align(gfx::StringAlignment::near);
  format.Trimming(gfx::StringTrimming::ellipsis_character);
  format.HotkeyPrefix(gfx::HotkeyPrefix::none);
  string_format = format.TakeHandle();
  // The title arrives as program text and is kept wide.
  title = AnsiToWide(options.title.value_or(""));
  text_effect = options.text_effect.value_or(0);
  glow_colour = options.glow_colour.value_or(0);
  title_align = options.title_align.value_or(kTitleLeft);
  background_colour = options.background_colour.value_or(0);
  return InitElement({.parent = parent,
                      .bounds = {x, y, width, height},
                      .kind = kKindPanel,
                      .visible = options.visible.value_or(1),
                      .focusable = 0});
}

LRESULT Panel::HandleMessage(Element* element, std::uint32_t message, WPARAM, LPARAM) {
  switch (message) {
    case os::WM_CREATE:
    case EXM_SIZE:
      // Creation and every resize measure the title again.
      UpdateTextSize(element);
      break;
    case os::WM_DESTROY:
      own_font.reset();
      string_format.reset();
      break;
    case os::WM_PAINT:
      Paint(element);
      break;
    default:
      break;
  }
  return -1;
}

void Panel::UpdateTextSize(Element*) {
  const gfx::Font* font = CurrentFont();
  // Without a canvas, a format or a font the previous title size stays.
  if (!canvas_graphics || !string_format || font == nullptr) return;
  // The title is measured in a box one font line high that stops kTitleInset short of each side.
  const RectF layout{bounds.x + kTitleInset, bounds.y, bounds.width - 2 * kTitleInset,
                     font->line_height()};
  RectF measured{};
  // A failed measurement keeps the previous title_width and title_height.
  if (MeasureTextOk(*canvas_graphics, title, font, *string_format, layout, &measured) == 0) return;
  // Sizes are rounded to nearest, so 57.5 becomes 58.
  title_width = static_cast<int>(std::lround(measured.width));
  title_height = static_cast<int>(std::lround(measured.height));
}

std::string Panel::SetText(std::optional<std::string> text) {
  std::optional<std::u16string> wide;
  if (text) wide = AnsiToWide(*text);
  // Without a text this is a query, answering the current title narrowed back to program text.
  return WideToAnsi(SetTextWide(std::move(wide)));
}

std::u16string Panel::SetTextWide(std::optional<std::u16string> text) {
  // Asking without a text, or with the current title, answers the title without measuring or
  // repainting.
  if (!text || *text == title) return title;
  return RunSetter(*this, [&] {
    title = std::move(*text);
    UpdateTextSize(this);
    // A panel not created yet only stores and measures the title.
    if (handle != nullptr) Repaint();
    return title;
  });
}

Argb Panel::SetTextColour(std::optional<Argb> colour) {
  return StoreAndRepaint(*this, title_colour, colour);
}

Argb Panel::SetBackgroundColour(std::optional<Argb> colour) {
  return StoreAndRepaint(*this, background_colour, colour);
}

int Panel::SetTitleAlign(std::optional<int> alignment) {
  return StoreAndRepaint(*this, title_align, alignment);
}

Argb Panel::SetFrameColour(std::optional<Argb> colour) {
  return StoreAndRepaint(*this, frame_colour, colour);
}

void Panel::Paint(Element*) {
  ElementPaintContext context;
  if (!BeginElementPaint(this, context, std::nullopt, true)) return;
  gfx::Graphics& graphics = *context.graphics;
  const PanelGeometry layout = PanelLayout(context.rect, title_width, title_height, title_align);
  const RectF& r = layout.frame;
  std::optional<gfx::Path> path;
  // A rounded frame uses one path for both its fill and its border.
  if (rounded != 0) path = RoundRectPath(r, kCorner, gfx::FillMode::alternate);
  if (background_colour != 0) {
    if (path) {
      graphics.fill_path(CreateSolidBrush(background_colour), *path);
    } else {
      // A square fill is clipped to the frame and stops one unit short of its right and bottom
      // edges.
      graphics.set_clip(r, gfx::CombineMode::replace);
      graphics.fill_rectangle(CreateSolidBrush(background_colour),
                              {r.x, r.y, r.width - 1, r.height - 1});
    }
  }
  graphics.set_clip(r, gfx::CombineMode::replace);
  const bool has_title = !title.empty();
  // Excluding the title box leaves a gap in the frame's top edge where the title is written.
  if (has_title) graphics.set_clip(layout.title, gfx::CombineMode::exclude);
  if (path) {
    graphics.draw_path(CreatePen(frame_colour), *path);
  } else {
    DrawBorder(graphics, r, kBorderSolid, frame_colour);
  }
  // The clip is reset before the text, since the title lies inside the excluded box.
  graphics.reset_clip();
  if (has_title && string_format) {
    RectF text_box = layout.title;
    text_box.width += kTitleTrimSlack;
    DrawTextEffect(graphics, text_box, title, CurrentFont(), title_colour, *string_format,
                   text_effect, glow_colour);
  }
  EndElementPaint(this, context);
}

}  // namespace directui
