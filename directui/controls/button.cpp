/*
 * Button overrides that do nothing: both drawing hooks return 0 and the message hook returns -1
 * for every argument.
 */
#include "directui/controls/button.h"

namespace directui {

int Button::OnDrawBackground(ElementPaintContext&, int) {
  return 0;
}

int Button::OnDrawContent(ElementPaintContext&, int, const RectF&, const RectF&) {
  return 0;
}

LRESULT Button::OnMessage(Element*, std::uint32_t, WPARAM, LPARAM) {
  return -1;
}

}  // namespace directui
