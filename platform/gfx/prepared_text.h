#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/string_format.h"
#include "platform/gfx/text_region.h"

namespace platform::gfx {

class Font;
class Graphics;
class TextLayout;

// A text laid out once by Graphics::prepare_text, so that a caller who measures it and then
// draws it (Graphics::draw_prepared) pays for one layout instead of two.
class PreparedText {
 public:
  PreparedText();
  ~PreparedText();
  PreparedText(PreparedText&&) noexcept;
  PreparedText& operator=(PreparedText&&) noexcept;

  // Nothing was laid out: there was no font, or drawing refuses the rectangle.
  bool empty() const { return layout_ == nullptr; }
  // What measure_string and measure_character_ranges give for the arguments it was prepared
  // with (or last drawn with).
  RectF bounds() const;
  TextRegion range_region(CharacterRange range) const;

 private:
  friend class Graphics;
  friend class PreparedTextCache;
  std::unique_ptr<TextLayout> layout_;
  RectF origin_{};  // what an empty one measures
};

// Texts laid out lately, kept so that the same text prepared again with the same font, rendering
// hint and format in a rectangle of the same size takes the kept layout, placed where it is asked
// for, instead of a new one: a row painted again, or a cell text many rows share, is not laid out
// anew. What it gives measures and draws exactly as Graphics::prepare_text's. At most `capacity`
// are kept; the one used longest ago makes room.
class PreparedTextCache {
 public:
  explicit PreparedTextCache(std::size_t capacity = 128);
  ~PreparedTextCache();
  PreparedTextCache(const PreparedTextCache&) = delete;
  PreparedTextCache& operator=(const PreparedTextCache&) = delete;

  // What g.prepare_text gives for the arguments; the reference holds until the next call or
  // clear(). `laid_out` tells whether a new layout was made.
  PreparedText& prepare(const Graphics& g, std::u16string_view text, const Font& font,
                        const RectF& layout, const StringFormat& format, bool* laid_out = nullptr);
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::size_t hash = 0;
    std::u16string text;
    std::u16string family;
    float font_size = 0;
    int font_style = 0;
    int hint = 0;
    float width = 0;
    float height = 0;
    int flags = 0;
    int trimming = 0;
    int hotkey_prefix = 0;
    const void* font_map = nullptr;  // the configuration's fonts it was laid out with
    std::uint64_t used = 0;
    PreparedText prepared;
  };
  std::size_t capacity_;
  std::vector<Entry> entries_;
  std::uint64_t clock_ = 0;
  PreparedText scratch_;  // what is not kept: nothing laid out
};

}  // namespace platform::gfx
