// The text element's default painting: face, caption and image, focus rectangle.
#include "directui/controls/text_element.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/drawing/area_darkness.h"
#include "directui/core/drawing/draw_border.h"
#include "directui/core/drawing/image_alpha.h"
#include "directui/core/drawing/image_bytes.h"
#include "directui/core/drawing/layout_image_text.h"
#include "directui/core/drawing/text_effects.h"
#include "directui/core/drawing/text_measure.h"

namespace directui {

namespace gfx = platform::gfx;

namespace {

// The two caption colours the darkness test chooses between when automatic text colour is on.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// What the darkness test reads of the host: its rendered background and its colour.
std::optional<HostBackground> BackgroundOf(const HostRecord* host) {
  // Without a host IsAreaDark answers false, so an automatic caption is drawn black.
  if (host == nullptr) return std::nullopt;
  // An empty background passes no bitmap, so the host colour alone decides.
  return HostBackground{host->background.empty() ? nullptr : &host->background,
                        host->background_colour};
}

// The format a destroyed element (which has none any more) still measures and draws with.
const gfx::StringFormat& FormatOrPlain(const gfx::StringFormat* format) {
  // Made once and kept for the life of the process, so the reference stays valid after the element
  // is gone.
  static const gfx::StringFormat plain{};
  return format != nullptr ? *format : plain;
}

}  // namespace

Argb TextElement::CaptionColour() const {
  // With automatic colour off, the stored colour is used unchanged, alpha included.
  if (auto_text_colour_ == 0) return text_colour_;
  // The stored alpha is kept; for example 0x80FF0000 over a dark area gives white at alpha 0x80.
  const int alpha = static_cast<int>(text_colour_ >> 24);
  return MakeArgb(IsAreaDark(BackgroundOf(host), bounds) ? kWhite : kBlack, alpha);
}

RectF TextElement::MeasureCaption(const gfx::Graphics& graphics, const RectF& layout) const {
  // The measured range runs from 0 over the length WideLength gives for the caption's ANSI
  // conversion, which ends at the caption's first zero unit.
  const int length = WideLength(WideToAnsi(caption_));
  const std::optional<MeasuredRange> measured = MeasureTextRange(
      graphics, caption_, font_, FormatOrPlain(string_format_.get()), 0, length, layout);
  // A failed measurement gives the empty rectangle, so the layout places the image as if there
  // were no text.
  return measured ? measured->bounds : RectF{};
}

void TextElement::DrawState(std::optional<int> state, bool update) {
  // With no state given, the current state is redrawn.
  const int drawn = state.value_or(state_);
  // A state with no look is ignored entirely, and state_ keeps its old value.
  if (!HasLookFor(drawn)) return;
  state_ = drawn;
  ElementPaintContext context;
  // If painting cannot begin, EndElementPaint is not called either.
  if (!BeginElementPaint(this, context, std::nullopt, update)) return;
  if (context.graphics != nullptr && context.graphics->valid()) {
    gfx::Graphics& graphics = *context.graphics;
    const RectF canvas = context.rect;
    // An answer of 0 means the hook drew no background, so the default face is painted; without a
    // host the face gets colour 0.
    if (OnDrawBackground(context, drawn) == 0) {
      const std::uint32_t host_colour = host != nullptr ? host->background_colour : 0;
      PaintButtonFace(graphics, canvas, *LookForState(drawn, host_colour), rounded_ != 0);
    }
    const RectF inner = ContentClipRect(canvas);
    // Image and text are clipped to the content area; the clip is reset before the focus
    // rectangle, which may lie outside it.
    graphics.set_clip(inner, gfx::CombineMode::replace);
    ImagePtr image = LoadImageFromBytes(image_);
    // The caption is measured within the content area, but the layout places image and text over
    // the whole canvas with the offsets and the gap.
    const ImageTextRects laid_out =
        LayoutImageAndText(image.get(), image_layout_, canvas, MeasureCaption(graphics, inner),
                           content_offset_x_, content_offset_y_, image_gap_);
    const RectF text_rect = ContentRectForState(laid_out.text, drawn);
    const RectF image_rect = ContentRectForState(laid_out.image, drawn);
    // The hook runs before the default image and caption are drawn, and its answer only decides
    // whether the focus rectangle is drawn.
    const int content_drawn = OnDrawContent(context, drawn, text_rect, image_rect);
    DrawImageAt(graphics, image.get(), image_rect, true);
    // The picture is released right after it is drawn and decoded again from its bytes on every
    // paint.
    image.reset();
    if (!caption_.empty()) {
      DrawTextEffect(graphics, text_rect, caption_, font_, CaptionColour(),
                     FormatOrPlain(string_format_.get()), text_effect_, glow_colour_);
    }
    graphics.reset_clip();
    // The dashed focus rectangle is drawn only when the content hook answered 0 and this element
    // holds the host's keyboard focus.
    if (content_drawn == 0 && host != nullptr && host->keyboard_focus_element == this) {
      DrawBorder(graphics, FocusRect(canvas), kBorderDashed);
    }
  }
  // Once painting has begun, it is ended even when there was no valid graphics to draw on.
  EndElementPaint(this, context);
}

}  // namespace directui
