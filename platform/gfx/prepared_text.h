#pragma once

#include <memory>

#include "platform/gfx/geometry.h"
#include "platform/gfx/string_format.h"
#include "platform/gfx/text_region.h"

namespace platform::gfx {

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
  std::unique_ptr<TextLayout> layout_;
  RectF origin_{};  // what an empty one measures
};

}  // namespace platform::gfx
