/*
 * Text drawing and measuring on Graphics, each built on a TextLayout made from the text, font,
 * rectangle, format and the graphics' rendering hint. draw_string, measure_string and
 * measure_character_ranges each lay the text out anew and drop it. prepare_text keeps the layout
 * in a PreparedText, and draw_prepared moves that layout to the drawing rectangle before painting
 * it. PreparedTextCache sits in front of prepare_text: it keeps non-empty results keyed by every
 * input that shapes the lines except the rectangle's position, and it hands out references into
 * its own storage that the next call may replace.
 */
#include <cairo.h>

#include <algorithm>
#include <functional>

#include "platform/gfx/font.h"
#include "platform/gfx/font_map.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/prepared_text.h"
#include "platform/gfx/text_layout.h"

namespace platform::gfx {

void Graphics::draw_string(std::u16string_view text, const Font& font, const RectF& layout,
                           const StringFormat& format, const Brush& brush) {
  // Nothing is drawn for empty text, a font without a description, a rectangle IsSane refuses, or
  // a context that is not ready.
  if (text.empty() || font.description() == nullptr || !IsSane(layout) || !ready()) return;
  TextLayout laid(text, font, layout, format, text_hint_);
  cairo_t* cr = context_.get();
  cairo_identity_matrix(cr);
  // The matrix is reset first so the layout's coordinates are taken as device coordinates.
  // Source-copy replaces the pixels under the glyphs instead of blending over them.
  cairo_set_operator(cr, compositing_mode_ == CompositingMode::source_copy ? CAIRO_OPERATOR_SOURCE
                                                                           : CAIRO_OPERATOR_OVER);
  set_source(brush);
  laid.draw(cr);
}

RectF Graphics::measure_string(std::u16string_view text, const Font& font, const RectF& layout,
                               const StringFormat& format) const {
  // A refused rectangle measures as an empty RectF. A missing font measures as a zero-size
  // rectangle at the layout's corner, the same split prepare_text keeps for PreparedText::bounds.
  if (!IsSane(layout)) return {};
  if (font.description() == nullptr) return {layout.x, layout.y, 0, 0};
  return TextLayout(text, font, layout, format, text_hint_).bounds();
}

std::vector<TextRegion> Graphics::measure_character_ranges(std::u16string_view text,
                                                           const Font& font, const RectF& layout,
                                                           const StringFormat& format) const {
  // The vector is sized to the requested ranges before any check, so every failure still returns
  // one empty region per range.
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
  // origin_ is set only after the rectangle passes, so a refused rectangle keeps a default origin_
  // and bounds() matches measure_string in both failure cases.
  prepared.origin_ = {layout.x, layout.y, 0, 0};
  if (font.description() == nullptr) return prepared;
  prepared.layout_ = std::make_unique<TextLayout>(text, font, layout, format, text_hint_);
  return prepared;
}

void Graphics::draw_prepared(PreparedText& text, const RectF& layout, const StringFormat& format,
                             const Brush& brush) {
  // empty() guards the layout_ dereference below. move_to redoes only as much layout as the new
  // rectangle, format or hint needs.
  if (text.empty() || !IsSane(layout) || !ready()) return;
  text.layout_->move_to(layout, format, text_hint_);
  cairo_t* cr = context_.get();
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, compositing_mode_ == CompositingMode::source_copy ? CAIRO_OPERATOR_SOURCE
                                                                           : CAIRO_OPERATOR_OVER);
  set_source(brush);
  text.layout_->draw(cr);
}

PreparedTextCache::PreparedTextCache(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {
  entries_.reserve(capacity_);
}

PreparedTextCache::~PreparedTextCache() = default;

void PreparedTextCache::clear() {
  entries_.clear();
}

PreparedText& PreparedTextCache::prepare(const Graphics& g, std::u16string_view text,
                                         const Font& font, const RectF& layout,
                                         const StringFormat& format, bool* laid_out) {
  if (laid_out != nullptr) *laid_out = false;
  // A refused rectangle bypasses the cache: its empty result goes to scratch_, replacing the
  // previous one.
  if (!IsSane(layout)) {
    scratch_ = g.prepare_text(text, font, layout, format);
    return scratch_;
  }
  const std::size_t hash = std::hash<std::u16string_view>{}(text);
  const auto hint = static_cast<int>(g.text_rendering_hint());
  // The font map is part of the key, so layouts made with an earlier configuration's fonts are
  // never handed out after it is replaced.
  const void* font_map = CurrentFontMap();
  // The hash is only a quick filter; the full text is still compared. x and y are left out of the
  // key, so the same text in a moved rectangle still hits.
  const auto same = [&](const Entry& e) {
    return e.hash == hash && e.width == layout.width && e.height == layout.height &&
           e.hint == hint && e.flags == format.flags &&
           e.trimming == static_cast<int>(format.trimming) &&
           e.hotkey_prefix == static_cast<int>(format.hotkey_prefix) &&
           e.font_size == font.size() && e.font_style == font.style() && e.text == text &&
           e.family == font.family_name() && e.font_map == font_map;
  };
  const auto found = std::find_if(entries_.begin(), entries_.end(), same);
  if (found != entries_.end()) {
    // Kept entries are never empty, so layout_ is non-null here.
    found->used = ++clock_;
    // Back where it is measured now, as a new layout would be.
    found->prepared.layout_->move_to(layout, format, g.text_rendering_hint());
    return found->prepared;
  }
  PreparedText prepared = g.prepare_text(text, font, layout, format);
  if (laid_out != nullptr) *laid_out = !prepared.empty();
  // Empty results hold no layout, so they are not kept.
  if (prepared.empty()) {
    scratch_ = std::move(prepared);
    return scratch_;
  }
  Entry* slot = nullptr;
  if (entries_.size() < capacity_) {
    slot = &entries_.emplace_back();
  } else {
    // When the cache is full, the entry with the smallest use stamp (the one touched longest ago)
    // is overwritten, which destroys its layout and invalidates any reference to it.
    slot = &*std::min_element(entries_.begin(), entries_.end(),
                              [](const Entry& a, const Entry& b) { return a.used < b.used; });
  }
  *slot = Entry{.hash = hash,
                .text = std::u16string(text),
                .family = font.family_name(),
                .font_size = font.size(),
                .font_style = font.style(),
                .hint = hint,
                .width = layout.width,
                .height = layout.height,
                .flags = format.flags,
                .trimming = static_cast<int>(format.trimming),
                .hotkey_prefix = static_cast<int>(format.hotkey_prefix),
                .font_map = font_map,
                .used = ++clock_,
                .prepared = std::move(prepared)};
  return slot->prepared;
}

}  // namespace platform::gfx
