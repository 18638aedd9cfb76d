/*
 * Lays text out with Pango for drawing and measuring in a rectangle. The constructor strips hotkey
 * prefixes and converts the UTF-16 text to UTF-8, recording a byte offset for each source index.
 * It then sets attributes, chooses the wrap, width, height and ellipsis limits from the rectangle
 * and format, and records each shown line with its position. move_to redoes only what a new
 * rectangle, format or hint changes, so a kept layout can be placed elsewhere without being shaped
 * again. bounds, range_region and draw read the recorded lines, and layouts share one Pango
 * context per rendering hint on each thread.
 */
#include "platform/gfx/text_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gfx/font_map.h"
#include "platform/gfx/utf16.h"

namespace platform::gfx {

namespace {

// This struct is local to this file and distinct from the public PreparedText. It holds the shown
// text in UTF-8 and, for each UTF-16 index of the source, the byte in that text where the index
// lands.
struct PreparedText {
  std::string text;
  std::vector<int> byte_offsets;
  std::vector<std::pair<int, int>> underlines;  // byte ranges of mnemonic characters
};

// Detects a high surrogate followed by a low one, so a mnemonic on a character outside the basic
// plane marks both units.
bool IsSurrogatePair(std::u16string_view s, std::size_t i) {
  return i + 1 < s.size() && s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 &&
         s[i + 1] <= 0xDFFF;
}

// Removes the "&" prefix characters, remembering where every source index lands.
PreparedText ApplyHotkeyPrefix(std::u16string_view source, HotkeyPrefix mode) {
  PreparedText out;
  if (mode == HotkeyPrefix::none) {
    out.text = Utf16ToUtf8(source, out.byte_offsets);
    return out;
  }
  std::u16string shown;
  // There is one entry per source index plus one for the end, so a range ending at the end of the
  // text maps to the shown length.
  std::vector<std::size_t> position(source.size() + 1);
  std::vector<std::pair<std::size_t, std::size_t>> marked;  // ranges in `shown`
  for (std::size_t i = 0; i < source.size();) {
    // Example: "A&&B&c" shows as "A&Bc". A, the two ampersands of the pair, B, the lone prefix and
    // c land at 0, 1, 1, 2, 3, 3, the end lands at 4, and c is marked as [3, 4).
    position[i] = shown.size();
    if (source[i] != u'&') {
      shown += source[i++];
      continue;
    }
    if (i + 1 < source.size() && source[i + 1] == u'&') {
      position[i + 1] = shown.size();
      shown += u'&';
      i += 2;
      continue;
    }
    ++i;  // the prefix itself vanishes
    // A prefix at the very end of the text marks nothing.
    if (i < source.size()) {
      const std::size_t length = IsSurrogatePair(source, i) ? 2 : 1;
      marked.emplace_back(shown.size(), shown.size() + length);
    }
  }
  position[source.size()] = shown.size();
  std::vector<int> shown_offsets;
  out.text = Utf16ToUtf8(shown, shown_offsets);
  out.byte_offsets.resize(position.size());
  for (std::size_t i = 0; i < position.size(); ++i) {
    out.byte_offsets[i] = shown_offsets[position[i]];
  }
  // In any other mode the prefixes still vanish, but nothing is underlined.
  if (mode == HotkeyPrefix::show) {
    for (auto [a, b] : marked) out.underlines.emplace_back(shown_offsets[a], shown_offsets[b]);
  }
  return out;
}

bool GridFitted(TextRenderingHint hint) {
  // The default hint counts as grid-fitted, both for the font options and for the rounding in
  // draw.
  return hint == TextRenderingHint::system_default ||
         hint == TextRenderingHint::single_bit_per_pixel_grid_fit ||
         hint == TextRenderingHint::anti_alias_grid_fit ||
         hint == TextRenderingHint::clear_type_grid_fit;
}

void SetFontOptions(PangoContext* context, TextRenderingHint hint) {
  cairo_font_options_t* o = cairo_font_options_create();
  const bool single_bit = hint == TextRenderingHint::single_bit_per_pixel ||
                          hint == TextRenderingHint::single_bit_per_pixel_grid_fit;
  // Single-bit hints turn antialiasing off; all other hints get greyscale antialiasing.
  cairo_font_options_set_antialias(o, single_bit ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  const bool fitted = GridFitted(hint);
  // Grid-fitted hints get slight outline hinting and metrics rounded to whole pixels; the rest lay
  // out unhinted.
  cairo_font_options_set_hint_style(o, fitted ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, fitted ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, o);
  cairo_font_options_destroy(o);
}

// A context for each rendering hint, kept by each thread: making one for every layout costs
// about as much as laying a short text out. A context holds its font map, so one made before
// the configuration was loaded anew is recognised and replaced, never used.
PangoContext* SharedContext(TextRenderingHint hint) {
  struct Contexts {
    std::array<PangoContext*, 6> by_hint{};
    ~Contexts() {
      for (PangoContext* c : by_hint) {
        if (c != nullptr) g_object_unref(c);
      }
    }
  };
  thread_local Contexts contexts;
  // The enum's value picks the slot. There are six slots, so a larger value returns null and
  // NewLayout makes a context of its own.
  const auto index = static_cast<std::size_t>(hint);
  if (index >= contexts.by_hint.size()) return nullptr;
  PangoContext*& context = contexts.by_hint[index];
  PangoFontMap* map = CurrentFontMap();
  if (context != nullptr && pango_context_get_font_map(context) != map) {
    g_object_unref(context);
    context = nullptr;
  }
  if (context == nullptr) {
    context = pango_font_map_create_context(map);
    // Options are set only when the context is made, because every layout on that context shares
    // them.
    SetFontOptions(context, hint);
  }
  return context;
}

// A new layout on the hint's shared context (a context of its own for a hint out of range).
PangoLayout* NewLayout(TextRenderingHint hint) {
  if (PangoContext* shared = SharedContext(hint)) return pango_layout_new(shared);
  PangoContext* context = NewTextContext();
  SetFontOptions(context, hint);
  PangoLayout* layout = pango_layout_new(context);
  // The layout keeps its own reference to the context, so dropping this one keeps the context
  // alive for as long as the layout exists.
  g_object_unref(context);
  return layout;
}

void AddAttribute(PangoAttrList* list, PangoAttribute* a, int start, int end) {
  // Indices are bytes into the UTF-8 text, as Pango attributes require.
  a->start_index = static_cast<guint>(start);
  a->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, a);
}

bool IsEllipsis(StringTrimming t) {
  return t == StringTrimming::ellipsis_character || t == StringTrimming::ellipsis_word ||
         t == StringTrimming::ellipsis_path;
}

}  // namespace

namespace {

// Layout limits beyond a million pixels mean "unlimited" and stay within Pango's units.
RectF Bounded(RectF r) {
  // 2^20 pixels times PANGO_SCALE (1024) is 2^30, which still fits in an int.
  constexpr float kLimit = 1 << 20;
  r.width = std::min(r.width, kLimit);
  r.height = std::min(r.height, kLimit);
  return r;
}

}  // namespace

TextLayout::TextLayout(std::u16string_view text, const Font& font, const RectF& layout,
                       const StringFormat& format, TextRenderingHint hint)
    : source_(text), rect_(Bounded(layout)), format_(format), hint_(hint) {
  font_style_ = font.style();
  // Lines keep a sixth of the font size free on either side, as callers' layouts expect.
  padding_ = font.size() / 6.0;
  layout_ = NewLayout(hint_);
  pango_layout_set_font_description(layout_, font.description());
  // The order matters: set_content fills text_ and byte_offsets_, limits_for uses padding_, and
  // place_lines reads the lines made under those limits.
  set_content();
  apply(limits_for(rect_));
  place_lines();
}

TextLayout::~TextLayout() {
  if (layout_ != nullptr) g_object_unref(layout_);
}

void TextLayout::set_content() {
  PreparedText prepared = ApplyHotkeyPrefix(source_, format_.hotkey_prefix);
  text_ = std::move(prepared.text);
  byte_offsets_ = std::move(prepared.byte_offsets);
  pango_layout_set_text(layout_, text_.c_str(), static_cast<int>(text_.size()));

  PangoAttrList* attrs = pango_attr_list_new();
  // Attributes spanning the whole text end at its byte length, so they can only be built after
  // text_ is set.
  const int end = static_cast<int>(text_.size());
  if (font_style_ & kFontUnderline) {
    AddAttribute(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, end);
  }
  if (font_style_ & kFontStrikeout) {
    AddAttribute(attrs, pango_attr_strikethrough_new(TRUE), 0, end);
  }
  for (auto [a, b] : prepared.underlines) {
    AddAttribute(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), a, b);
  }
  // Lines broken inside a word end without a hyphen.
  AddAttribute(attrs, pango_attr_insert_hyphens_new(FALSE), 0, end);
  if (format_.flags & kStringFormatNoFontFallback) {
    AddAttribute(attrs, pango_attr_fallback_new(FALSE), 0, end);
  }
  // The layout takes its own reference, so the list is released here.
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);
}

TextLayout::Limits TextLayout::limits_for(const RectF& rect) const {
  // For Pango, -1 as width or height means no limit.
  Limits limits{
      .width = -1, .height = -1, .wrap = PANGO_WRAP_WORD, .ellipsize = PANGO_ELLIPSIZE_NONE};
  if (!(rect.width > 0)) return limits;  // no width limit: nothing wraps or trims
  const bool no_wrap = format_.flags & kStringFormatNoWrap;
  // This is the width minus both paddings, at least one pixel, in Pango units. Example: width 100
  // with padding 2 gives 96 * 1024 = 98304.
  const int available = static_cast<int>(std::max(1.0, rect.width - 2 * padding_) * PANGO_SCALE);
  const StringTrimming trimming = format_.trimming;
  // Ellipsis needs something to trim against: either a single unwrapped line or a height that
  // stops the wrapped lines.
  if (IsEllipsis(trimming) && (no_wrap || rect.height > 0)) {
    limits.width = available;
    limits.ellipsize =
        trimming == StringTrimming::ellipsis_path ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END;
    if (!no_wrap) {
      limits.wrap = PANGO_WRAP_WORD_CHAR;
      // A positive Pango height caps the text at that many units, and the last line that fits gets
      // the ellipsis.
      limits.height = static_cast<int>(rect.height * PANGO_SCALE);
    }
  } else if (!no_wrap) {
    limits.width = available;
    limits.wrap = PANGO_WRAP_WORD_CHAR;
  } else if (trimming == StringTrimming::character || trimming == StringTrimming::word) {
    // An unwrapped line cut after the last character (or word) that fits: wrap, then show
    // only the first line of each paragraph.
    limits.width = available;
    // Character trimming may break anywhere. Word trimming prefers word boundaries and falls back
    // to characters for a word longer than the line.
    limits.wrap = trimming == StringTrimming::character ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR;
  }
  // With no wrap and no trimming, width stays -1, so each paragraph stays one line of any length.
  return limits;
}

void TextLayout::apply(const Limits& limits) {
  pango_layout_set_width(layout_, limits.width);
  pango_layout_set_height(layout_, limits.height);
  pango_layout_set_wrap(layout_, static_cast<PangoWrapMode>(limits.wrap));
  pango_layout_set_ellipsize(layout_, static_cast<PangoEllipsizeMode>(limits.ellipsize));
  // The limits are kept so move_to can tell whether new limits differ from the ones the current
  // lines were made under.
  limits_ = limits;
}

// Whether the lines laid out now are the ones the limits would give: none was broken or
// trimmed, every one fits the new width and, where a height trims, all of them its height.
bool TextLayout::lines_fit(const Limits& limits) const {
  // Broken or trimmed lines were made by the old limits and may come out differently under new
  // ones.
  if (pango_layout_is_wrapped(layout_) || pango_layout_is_ellipsized(layout_)) return false;
  // A lower box may have cut whole paragraphs without trimming any: a taller one shows them.
  if (limits_.height >= 0 && (limits.height < 0 || limits.height > limits_.height)) return false;
  if (limits.width < 0) return true;
  PangoRectangle logical;
  for (GSList* l = pango_layout_get_lines_readonly(layout_); l != nullptr; l = l->next) {
    pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
    // The comparison is strict, so a line exactly as wide as the new limit counts as not fitting.
    if (logical.width >= limits.width) return false;
  }
  // Without both a height limit and ellipsis, or with a single line, nothing can be trimmed at the
  // bottom.
  if (limits.height < 0 || limits.ellipsize == PANGO_ELLIPSIZE_NONE ||
      pango_layout_get_line_count(layout_) <= 1) {
    return true;
  }
  pango_layout_get_extents(layout_, nullptr, &logical);
  return logical.height < limits.height;
}

void TextLayout::move_to(const RectF& layout, const StringFormat& format, TextRenderingHint hint) {
  // Only the hotkey mode and the no-fallback flag feed set_content; other format changes alter
  // only the limits or the placement.
  const bool content_changed =
      format.hotkey_prefix != format_.hotkey_prefix ||
      (format.flags & kStringFormatNoFontFallback) != (format_.flags & kStringFormatNoFontFallback);
  format_ = format;
  rect_ = Bounded(layout);
  bool fresh = false;
  if (hint != hint_) {
    // Shaped anew for the other hint's font options, on that hint's context.
    hint_ = hint;
    PangoLayout* other = NewLayout(hint_);
    // The font description is moved to the new layout before the old layout is released.
    pango_layout_set_font_description(other, pango_layout_get_font_description(layout_));
    g_object_unref(layout_);
    layout_ = other;
    fresh = true;
  }
  if (content_changed || fresh) set_content();
  const Limits limits = limits_for(rect_);
  // A fresh layout always takes the new limits. Otherwise the current line breaks are kept when
  // the limits are unchanged, or when the content is the same and lines_fit shows the new limits
  // would give the same lines; skipping apply spares Pango a new layout pass.
  if (fresh || (limits != limits_ && (content_changed || !lines_fit(limits)))) apply(limits);
  // place_lines appends, so the previous placement is dropped first.
  lines_.clear();
  place_lines();
}

double TextLayout::measured_width(PangoLayoutLine* line) const {
  int start = line->start_index;
  int end = line->start_index + line->length;
  // Trailing spaces and tabs are left out of the width unless the format asks to measure them, so
  // alignment ignores them.
  if (!(format_.flags & kStringFormatMeasureTrailingSpaces)) {
    while (end > start && (text_[static_cast<std::size_t>(end - 1)] == ' ' ||
                           text_[static_cast<std::size_t>(end - 1)] == '\t')) {
      --end;
    }
  }
  if (end <= start) return 0;
  int* ranges = nullptr;
  int count = 0;
  // The ranges come as start and end pairs in Pango units, relative to the line's origin.
  pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
  int right = 0;  // lines run left to right from their origin
  for (int i = 0; i < count; ++i) right = std::max(right, ranges[2 * i + 1]);
  g_free(ranges);
  return static_cast<double>(right) / PANGO_SCALE;
}

void TextLayout::place_lines() {
  if (text_.empty()) return;
  const bool no_wrap = format_.flags & kStringFormatNoWrap;
  // This is the case where limits_for wraps an unwrapped text only to cut it: the later lines of
  // each paragraph are the wrapped remainder and are skipped.
  const bool first_lines_only = no_wrap && pango_layout_get_width(layout_) > 0 &&
                                pango_layout_get_ellipsize(layout_) == PANGO_ELLIPSIZE_NONE;
  const bool whole_lines = (format_.flags & kStringFormatLineLimit) && rect_.height > 0;
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  double y = 0;
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    // Inside a do-while, continue jumps to the loop condition, so the iterator still advances.
    if (first_lines_only && !line->is_paragraph_start) continue;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    const double baseline =
        static_cast<double>(pango_layout_iter_get_baseline(iter) - logical.y) / PANGO_SCALE;
    // With the line-limit flag and a height, placement stops at the first line whose bottom passes
    // the height by more than 0.01, so no partly cut line is shown.
    if (whole_lines && y + height > rect_.height + 0.01) break;
    lines_.push_back({line, 0, y, height, baseline, measured_width(line)});
    // y counts only the kept lines, so skipped continuation lines leave no gap.
    y += height;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);

  // With no width limit, available is 0. Centre alignment then puts a line's middle at the left
  // edge plus padding, and far alignment ends the line there.
  const double available = rect_.width > 0 ? rect_.width - 2 * padding_ : 0;
  double shift_y = 0;
  if (rect_.height > 0) {
    // Example: a height of 50 with 30 of lines gives a shift of 10 for centre and 20 for far.
    // Lines taller than the rectangle shift upwards.
    if (format_.line_alignment == StringAlignment::center) shift_y = (rect_.height - y) / 2;
    if (format_.line_alignment == StringAlignment::far) shift_y = rect_.height - y;
  }
  for (Line& l : lines_) {
    double offset = 0;
    if (format_.alignment == StringAlignment::center) offset = (available - l.width) / 2;
    if (format_.alignment == StringAlignment::far) offset = available - l.width;
    l.x = rect_.x + padding_ + offset;
    // top already holds the line's offset within the text; the rectangle's top and the vertical
    // shift are added to it.
    l.top += rect_.y + shift_y;
  }
}

RectF TextLayout::bounds() const {
  // With no lines (an empty text), the bounds are a zero-size rectangle at the layout's corner.
  if (lines_.empty()) return {rect_.x, rect_.y, 0, 0};
  double left = lines_[0].x;
  double right = lines_[0].x + lines_[0].width;
  for (const Line& l : lines_) {
    left = std::min(left, l.x);
    right = std::max(right, l.x + l.width);
  }
  const double top = lines_.front().top;
  const double bottom = lines_.back().top + lines_.back().height;
  // Padding is added back on both sides, so the bounds span the full space the lines keep free.
  return {static_cast<float>(left - padding_), static_cast<float>(top),
          static_cast<float>(right - left + 2 * padding_), static_cast<float>(bottom - top)};
}

TextRegion TextLayout::range_region(CharacterRange range) const {
  TextRegion region;
  const int size = static_cast<int>(source_.size());
  // The range is clamped to the source, with a negative length counting as zero, then mapped to
  // bytes, so hotkey prefixes that vanished take up no width.
  const int first = std::clamp(range.first, 0, size);
  const int last = std::clamp(range.first + std::max(range.length, 0), first, size);
  const int from = byte_offsets_[static_cast<std::size_t>(first)];
  const int to = byte_offsets_[static_cast<std::size_t>(last)];
  // An empty range, or one that covers only removed prefixes, gives no rectangles.
  if (from >= to) return region;
  for (const Line& l : lines_) {
    // Each line is intersected with the byte range. A range spanning several lines gives
    // rectangles on each of them, and mixed-direction runs can give several rectangles on one
    // line.
    const int a = std::max(from, l.line->start_index);
    const int b = std::min(to, l.line->start_index + l.line->length);
    if (a >= b) continue;
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(l.line, a, b, &ranges, &count);
    for (int i = 0; i < count; ++i) {
      const double x0 = static_cast<double>(ranges[2 * i]) / PANGO_SCALE;
      const double x1 = static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
      // Each rectangle spans the full height of its line.
      region.rects.push_back({static_cast<float>(l.x + x0), static_cast<float>(l.top),
                              static_cast<float>(x1 - x0), static_cast<float>(l.height)});
    }
    g_free(ranges);
  }
  return region;
}

void TextLayout::draw(cairo_t* cr) const {
  if (lines_.empty()) return;
  cairo_save(cr);
  // Line positions are in device coordinates, so any transform on the context is dropped.
  // save/restore keeps the clip and matrix from reaching the caller.
  cairo_identity_matrix(cr);
  // The text is clipped to the rectangle unless the format turns clipping off. An unlimited side
  // is replaced by a span of ±2^21 pixels, and when both sides are unlimited there is no clip.
  if (!(format_.flags & kStringFormatNoClip) && (rect_.width > 0 || rect_.height > 0)) {
    constexpr double kUnlimited = 1 << 21;
    cairo_new_path(cr);
    cairo_rectangle(cr, rect_.width > 0 ? rect_.x : -kUnlimited,
                    rect_.height > 0 ? rect_.y : -kUnlimited,
                    rect_.width > 0 ? rect_.width : 2 * kUnlimited,
                    rect_.height > 0 ? rect_.height : 2 * kUnlimited);
    cairo_clip(cr);
  }
  const bool fitted = GridFitted(hint_);
  for (const Line& l : lines_) {
    double x = l.x;
    double y = l.top + l.baseline;
    // Grid-fitted hints put each line's origin on whole pixels, matching the rounded metrics.
    if (fitted) {
      x = std::round(x);
      y = std::round(y);
    }
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout_line(cr, l.line);
  }
  cairo_restore(cr);
}

}  // namespace platform::gfx
