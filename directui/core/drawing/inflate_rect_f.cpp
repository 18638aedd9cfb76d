/*
 * Shifts and resizes a rectangle in place by four separate deltas; negative ones move it left or
 * up, or shrink it.
 */
#include "directui/core/drawing/inflate_rect_f.h"

namespace directui {

void InflateRectF(float dx, float dy, float dw, float dh, RectF& rect) {
  rect.x += dx;
  rect.y += dy;
  rect.width += dw;
  rect.height += dh;
}

}  // namespace directui
