#include "directui/controls/button.h"

namespace directui {

int Ex_Button::OnDrawBackground(ElementPaintContext&, int) {
  return 0;
}

int Ex_Button::OnDrawContent(ElementPaintContext&, int, const RectF&, const RectF&) {
  return 0;
}

LRESULT Ex_Button::OnMessage(Ex_Element*, std::uint32_t, WPARAM, LPARAM) {
  return -1;
}

}  // namespace directui
