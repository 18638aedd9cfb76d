#include <cairo.h>

#include "platform/gfx/graphics.h"
#include "platform/gfx/prepared_text.h"
#include "platform/gfx/text_layout.h"

namespace platform::gfx {

void Graphics::draw_string(std::u16string_view text, const Font& font, const RectF& layout,
                           const StringFormat& format, const Brush& brush) {
  if (text.empty() || font.description() == nullptr || !IsSane(layout) || !ready()) return;
  TextLayout laid(text, font, layout, format, text_hint_);
  cairo_t* cr = context_.get();
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, compositing_mode_ == CompositingMode::source_copy ? CAIRO_OPERATOR_SOURCE
                                                                           : CAIRO_OPERATOR_OVER);
  set_source(brush);
  laid.draw(cr);
}

RectF Graphics::measure_string(std::u16string_view text, const Font& font, const RectF& layout,
                               const StringFormat& format) const {
  if (!IsSane(layout)) return {};
  if (font.description() == nullptr) return {layout.x, layout.y, 0, 0};
  return TextLayout(text, font, layout, format, text_hint_).bounds();
}

std::vector<TextRegion> Graphics::measure_character_ranges(std::u16string_view text,
                                                           const Font& font, const RectF& layout,
                                                           const StringFormat& format) const {
  std::vector<TextRegion> out(format.measurable_ranges.size());
  if (font.description() == nullptr || !IsSane(layout)) return out;
  TextLayout laid(text, font, layout, format, text_hint_);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = laid.range_region(format.measurable_ranges[i]);
  }
  return out;
}

PreparedText::PreparedText() = default;
PreparedText::~PreparedText() = default;
PreparedText::PreparedText(PreparedText&&) noexcept = default;
PreparedText& PreparedText::operator=(PreparedText&&) noexcept = default;

RectF PreparedText::bounds() const {
  return layout_ ? layout_->bounds() : origin_;
}

TextRegion PreparedText::range_region(CharacterRange range) const {
  return layout_ ? layout_->range_region(range) : TextRegion{};
}

PreparedText Graphics::prepare_text(std::u16string_view text, const Font& font, const RectF& layout,
                                    const StringFormat& format) const {
  PreparedText prepared;
  if (!IsSane(layout)) return prepared;
  prepared.origin_ = {layout.x, layout.y, 0, 0};
  if (font.description() == nullptr) return prepared;
  prepared.layout_ = std::make_unique<TextLayout>(text, font, layout, format, text_hint_);
  return prepared;
}

void Graphics::draw_prepared(PreparedText& text, const RectF& layout, const StringFormat& format,
                             const Brush& brush) {
  if (text.empty() || !IsSane(layout) || !ready()) return;
  text.layout_->move_to(layout, format, text_hint_);
  cairo_t* cr = context_.get();
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, compositing_mode_ == CompositingMode::source_copy ? CAIRO_OPERATOR_SOURCE
                                                                           : CAIRO_OPERATOR_OVER);
  set_source(brush);
  text.layout_->draw(cr);
}

}  // namespace platform::gfx
