#pragma once

#include <optional>

#include "directui/core/base/rect_f.h"

namespace directui {

// A coordinate truncated toward zero to a whole pixel; none for a value that is not a number or
// does not fit an int, which would otherwise make the conversion undefined.
std::optional<int> TruncatedPixel(double value);

// The same with 0 for a value that has no whole pixel: sizes and positions of canvases and
// messages, where nothing is the sound answer.
int PixelOrZero(double value);

// The whole pixels of an area: left and top truncated, right and bottom at the truncated width
// and height from there. An area with a value that is not a number, or whose edges do not fit
// an int, covers no pixel (the empty rectangle at the origin).
platform::gfx::Rect WholePixels(const RectF& area);

}  // namespace directui
