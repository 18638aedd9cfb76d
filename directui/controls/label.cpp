/*
 * Implements the static-text element. Create turns LabelOptions into fields, a font and a string
 * format, and HandleMessage drives measuring, painting and cleanup from window messages.
 * UpdateTextSize keeps text_width and text_height in step with the text, font, format and bounds,
 * so each setter that changes one of these calls it before repainting. Setters go through
 * RunSetter or StoreAndRepaint to reach the window's thread. Paint draws the border and gradient,
 * then clips to an inset text box, places the text by TextLayout and draws it through
 * DrawTextEffect.
 */
#include "directui/controls/label.h"

#include <cmath>
#include <utility>

#include "directui/controls/control_setter.h"
#include "directui/controls/string_format.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/area_darkness.h"
#include "directui/core/drawing/draw_border.h"
#include "directui/core/drawing/fills_and_lines.h"
#include "directui/core/drawing/fonts.h"
#include "directui/core/drawing/inflate_rect_f.h"
#include "directui/core/drawing/measure_text_ok.h"
#include "directui/core/drawing/text_effects.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/element_paint.h"
#include "platform/os/messages.h"

namespace directui {

namespace gfx = platform::gfx;
namespace os = platform::os;

namespace {

// One-line text never wraps. The multi-line set leaves out no-wrap, so that text wraps within the
// layout width.
constexpr int kOneLineFlags = gfx::kStringFormatNoWrap;
constexpr int kMultiLineFlags = gfx::kStringFormatNoFontFallback |
                                gfx::kStringFormatMeasureTrailingSpaces |
                                gfx::kStringFormatLineLimit | gfx::kStringFormatNoClip;
constexpr float kDefaultFontSize = 12;

int FormatFlagsFor(int multi_line) {
  return multi_line != 0 ? kMultiLineFlags : kOneLineFlags;
}

// Diagonal fills are not offered by the drawing layer; they run across like mode 0.
gfx::LinearGradientMode GradientModeOf(int mode) {
  return mode == 1 ? gfx::LinearGradientMode::vertical : gfx::LinearGradientMode::horizontal;
}

// Holds a pointer to the host's background bitmap, so the result is only good while the host
// record lives.
std::optional<HostBackground> BackgroundOf(const HostRecord* host) {
  if (host == nullptr) return std::nullopt;
  return HostBackground{.bitmap = &host->background, .colour = host->background_colour};
}

}  // namespace

const gfx::Font* Label::CurrentFont() const {
  if (own_font) return &*own_font;
  return DefaultFont ? &*DefaultFont : nullptr;
}

Element* Label::Create(ElementParent parent, float x, float y, float width, float height,
                       const LabelOptions& options) {
  text_colour = options.text_colour.value_or(MakeArgb(0, 210));
  // Cleared first so that CurrentFont below gives DefaultFont's family, even when Create runs a
  // second time.
  own_font.reset();
  // Any one font option makes an own font, with the others from defaults: only font_size 16 gives
  // DefaultFont's family at 16 px, style 0.
  if (options.font_name || options.font_size || options.font_style) {
    own_font = CreateFontByName(options.font_name.value_or(GetFontFamilyName(CurrentFont())),
                                options.font_size.value_or(kDefaultFontSize),
                                options.font_style.value_or(0));
  }
  multi_line = options.multi_line.value_or(0);
  StringFormat format;
  // The format starts one-line; multi-line only swaps its flags, keeping the alignment and
  // trimming set here.
  format.Create({.flags = kOneLineFlags, .owns = 0});
  format.Align(options.align.value_or(gfx::StringAlignment::near));
  format.Trimming(options.trimming.value_or(gfx::StringTrimming::none));
  format.HotkeyPrefix(gfx::HotkeyPrefix::none);
  if (multi_line != 0) format.Flags(kMultiLineFlags);
  // The label owns the format from here until WM_DESTROY drops it.
  string_format = format.TakeHandle();
  vertical_align = 1;
  gradient_mode = options.gradient_mode.value_or(0);
  gradient_from = options.gradient_from.value_or(0);
  gradient_to = options.gradient_to.value_or(0);
  text_effect = options.text_effect.value_or(0);
  border = options.border.value_or(0);
  auto_text_colour = options.auto_text_colour.value_or(0);
  glow_colour = options.glow_colour.value_or(0);
  text = AnsiToWide(options.text.value_or(""));
  return InitElement({.parent = parent,
                      .bounds = {x, y, width, height},
                      .kind = kKindLabel,
                      .visible = options.visible.value_or(1),
                      .focusable = 0});
}

LRESULT Label::HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                             LPARAM lparam) {
  // A hook answer other than -1 ends the message; otherwise the label handles it and always
  // answers -1.
  const LRESULT hooked = OnMessage(element, message, wparam, lparam);
  if (hooked != -1) return hooked;
  switch (message) {
    case os::WM_CREATE:
      UpdateTextSize();
      OnCreate(element);
      break;
    case os::WM_DESTROY:
      // With string_format gone, UpdateTextSize returns at once and Paint skips the text.
      text.clear();
      glow_colour = 0;
      ReleaseFont();
      string_format.reset();
      break;
    case os::WM_PAINT:
      Paint(element);
      break;
    case EXM_SETFOCUS:
    case EXM_KILLFOCUS:
      // Create sets focusable to 0, so only a label made focusable later repaints here, to draw or
      // drop its dashed focus border.
      if (focusable != 0) Paint(element);
      break;
    case EXM_SIZE:
      // One-line measuring takes its width from bounds, so a resize changes the result.
      UpdateTextSize();
      break;
    case EXM_PRERENDER:
      // The background under the label may have changed.
      if (auto_text_colour != 0) Paint(element);
      break;
    case EXM_TRANSITIONEND:
      // Clears the pending transition and turns the animation off, so the next Paint draws
      // plainly.
      transition_pending = pending_interval = pending_steps = 0;
      SetAnimation(0, 0);
      break;
    default:
      break;
  }
  return -1;
}

void Label::UpdateTextSize() {
  // Without a canvas or a format, the previous measurements stay.
  if (!canvas_graphics || !string_format) return;
  RectF layout{};
  // One-line text is measured in a box as wide as the bounds and one font line high; multi-line
  // passes the zero-sized rectangle as it is.
  if (multi_line == 0) {
    const gfx::Font* font = CurrentFont();
    layout = bounds;
    layout.height = font != nullptr ? font->line_height() : 0;
  }
  RectF measured{};
  // A failed measure keeps the previous size.
  if (MeasureTextOk(*canvas_graphics, text, CurrentFont(), *string_format, layout, &measured) ==
      0) {
    return;
  }
  // For example, a measure of 52.5 by 15.4 is stored as 53 by 15.
  text_width = static_cast<int>(std::lround(measured.width));
  text_height = static_cast<int>(std::lround(measured.height));
}

std::string Label::SetText(std::optional<std::string> new_text, std::optional<int> transition_kind,
                           int steps, int interval_ms) {
  // With no text given, the stored text is simply converted back and returned.
  std::optional<std::u16string> wide;
  if (new_text) wide = AnsiToWide(*new_text);
  return WideToAnsi(SetTextWide(std::move(wide), transition_kind, steps, interval_ms));
}

std::u16string Label::SetTextWide(std::optional<std::u16string> new_text,
                                  std::optional<int> transition_kind, int steps, int interval_ms) {
  if (!new_text) return text;
  return RunSetter(*this, [&]() -> std::u16string {
    // A transition stores the text even when it is unchanged and arms the next Paint with these
    // steps and interval; without one, an equal text returns before any repaint.
    if (transition_kind) {
      transition_pending = 1;
      SetTransition(*transition_kind);
      pending_steps = steps;
      pending_interval = interval_ms;
    } else {
      transition_pending = 0;
      if (*new_text == text) return *new_text;
    }
    text = std::move(*new_text);
    UpdateTextSize();
    if (handle != nullptr) Repaint();
    return text;
  });
}

Argb Label::SetTextColour(std::optional<Argb> colour) {
  return StoreAndRepaint(*this, text_colour, colour);
}

Argb Label::SetGlowColour(std::optional<Argb> colour) {
  return StoreAndRepaint(*this, glow_colour, colour);
}

Argb Label::SetGradientFrom(std::optional<Argb> colour) {
  return StoreAndRepaint(*this, gradient_from, colour);
}

Argb Label::SetGradientTo(std::optional<Argb> colour) {
  return StoreAndRepaint(*this, gradient_to, colour);
}

int Label::SetGradientMode(std::optional<int> mode) {
  return StoreAndRepaint(*this, gradient_mode, mode);
}

void Label::ReplaceFont(std::optional<gfx::Font> font) {
  ReleaseFont();
  own_font = std::move(font);  // none: back to DefaultFont
  UpdateTextSize();
  if (handle != nullptr) Repaint();
}

std::string Label::SetFontName(std::optional<std::string> face) {
  if (face) {
    // The new font keeps the current size and style, or 12 px and style 0 when no font exists at
    // all.
    RunSetter(*this, [&] {
      const gfx::Font* font = CurrentFont();
      ReplaceFont(CreateFontByName(*face, font != nullptr ? font->size() : kDefaultFontSize,
                                   font != nullptr ? font->style() : 0));
    });
  }
  return GetFontFamilyName(CurrentFont());
}

int Label::SetFontStyle(std::optional<int> style) {
  if (style) {
    RunSetter(*this, [&] {
      const gfx::Font* font = CurrentFont();
      if (font != nullptr && *style == font->style()) return;
      ReplaceFont(CreateFontByName(GetFontFamilyName(font),
                                   font != nullptr ? font->size() : kDefaultFontSize, *style));
    });
  }
  // Answers from the font in use after any change, or 0 when there is none.
  const gfx::Font* font = CurrentFont();
  return font != nullptr ? font->style() : 0;
}

float Label::SetFontSize(std::optional<float> size_px) {
  if (size_px) {
    RunSetter(*this, [&] {
      const gfx::Font* font = CurrentFont();
      // Sizes are compared exactly, so 12 against 12.0001 still rebuilds the font.
      if (font != nullptr && *size_px == font->size()) return;
      ReplaceFont(
          CreateFontByName(GetFontFamilyName(font), *size_px, font != nullptr ? font->style() : 0));
    });
  }
  const gfx::Font* font = CurrentFont();
  return font != nullptr ? font->size() : 0;
}

gfx::StringTrimming Label::SetTrimming(std::optional<gfx::StringTrimming> trimming) {
  // With no format, before Create or after WM_DESTROY, nothing is stored and none is answered.
  if (!string_format) return gfx::StringTrimming::none;
  return StoreAndRepaint(*this, string_format->trimming, trimming);
}

int Label::SetFormatFlags(std::optional<int> flags) {
  if (!string_format) return 0;
  // Unlike StoreAndRepaint, a flag change also remeasures the text.
  if (flags && *flags != string_format->flags) {
    RunSetter(*this, [&] {
      string_format->flags = *flags;
      UpdateTextSize();
      if (handle != nullptr) Repaint();
    });
  }
  return string_format->flags;
}

const gfx::Font* Label::SetFont(std::optional<gfx::Font> font) {
  if (font) RunSetter(*this, [&] { ReplaceFont(std::move(font)); });
  return CurrentFont();
}

const gfx::StringFormat* Label::SetStringFormat(std::unique_ptr<gfx::StringFormat> format) {
  if (format) {
    RunSetter(*this, [&] {
      // The previous format is destroyed here; the pointer returned stays valid only while this
      // one is kept.
      string_format = std::move(format);
      UpdateTextSize();
      if (handle != nullptr) Repaint();
    });
  }
  return string_format.get();
}

gfx::StringAlignment Label::SetAlign(std::optional<gfx::StringAlignment> alignment) {
  if (!string_format) return gfx::StringAlignment::near;
  return StoreAndRepaint(*this, string_format->alignment, alignment);
}

int Label::SetMultiLine(std::optional<int> value) {
  if (!value || *value == multi_line) return multi_line;
  return RunSetter(*this, [&] {
    multi_line = *value;
    // Replaces all flags with the one-line or multi-line set, dropping any given through
    // SetFormatFlags.
    if (string_format) string_format->flags = FormatFlagsFor(multi_line);
    UpdateTextSize();
    if (handle != nullptr) Repaint();
    return multi_line;
  });
}

int Label::SetVerticalAlign(std::optional<int> alignment) {
  return StoreAndRepaint(*this, vertical_align, alignment);
}

int Label::SetTextEffect(std::optional<int> effect) {
  return StoreAndRepaint(*this, text_effect, effect);
}

std::uint32_t Label::SetBorder(std::optional<std::uint32_t> value) {
  return StoreAndRepaint(*this, border, value);
}

int Label::SetAutoTextColour(std::optional<int> on) {
  return StoreAndRepaint(*this, auto_text_colour, on);
}

void Label::ReleaseFont() {
  own_font.reset();
}

Argb Label::DrawnTextColour() const {
  // Automatic colour keeps text_colour's alpha and picks the RGB: alpha 210 over a dark background
  // gives white at 210.
  if (auto_text_colour == 0) return text_colour;
  const bool dark = IsAreaDark(BackgroundOf(host), bounds);
  return MakeArgb(dark ? 0xFFFFFFu : 0u, static_cast<int>(text_colour >> 24));
}

RectF Label::TextLayout(const RectF& paint_rect, const RectF& text_box) const {
  // Keeps the text box's x and width; only y and height depend on the mode.
  RectF layout = text_box;
  if (multi_line != 0) {
    // Taller than the box, so the last line the clip cuts is still laid out.
    const gfx::Font* font = CurrentFont();
    // For example, a 40 px paint rectangle with an 18 px line height gives a layout 61 px high.
    layout.height = paint_rect.height + (font != nullptr ? font->line_height() : 0) + 3;
    return layout;
  }
  const auto height = static_cast<float>(text_height);
  // For a box at y 2 and height 26 with text 15 high, centre gives y 7.5, bottom gives 11 and top
  // gives 4.
  switch (vertical_align) {
    case 1:
      layout.y = text_box.y + (text_box.height - height) / 2;
      break;
    case 2:
      layout.y = text_box.y + text_box.height - height - 2;
      break;
    // Any value other than 1 or 2 counts as top.
    default:
      layout.y = text_box.y + 2;
      break;
  }
  layout.height = height;
  return layout;
}

void Label::Paint(Element*) {
  // Setting the animation before painting begins makes this paint the transition's.
  if (transition_pending != 0) SetAnimation(pending_steps, pending_interval);
  ElementPaintContext context;
  if (!BeginElementPaint(this, context, std::nullopt, true)) return;
  gfx::Graphics& graphics = *context.graphics;
  const RectF r = context.rect;
  if (border != 0) DrawBorder(graphics, r, border);
  // A value of -1 skips the fill; Create's default is 0, so a created label fills unless told
  // otherwise.
  if (gradient_mode != -1) {
    FillGradientRect(graphics, r, gradient_from, gradient_to, GradientModeOf(gradient_mode));
  }
  if (!text.empty() && string_format) {
    RectF text_box = r;
    InflateRectF(2, 2, -4, -4, text_box);
    graphics.set_clip(text_box, gfx::CombineMode::replace);
    const RectF layout = TextLayout(r, text_box);
    OnDrawText(layout);
    DrawTextEffect(graphics, layout, text, CurrentFont(), DrawnTextColour(), *string_format,
                   text_effect, glow_colour);
    // The clip is reset so the dashed focus border can use the whole rectangle, which it draws
    // only when there is text.
    graphics.reset_clip();
    if (host != nullptr && host->keyboard_focus_element == this) {
      DrawBorder(graphics, r, kBorderDashed);
    }
  }
  EndElementPaint(this, context);
}

void Label::OnDrawText(const RectF&) {}

// The default hooks do nothing; -1 lets HandleMessage go on.
LRESULT Label::OnMessage(Element*, std::uint32_t, WPARAM, LPARAM) {
  return -1;
}

void Label::OnCreate(Element*) {}

}  // namespace directui
