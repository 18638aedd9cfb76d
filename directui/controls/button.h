#pragma once

#include "directui/controls/text_element.h"

namespace directui {

// The push button: a text element that keeps every default, so its whole look is the text
// element's painting — a light rounded face tinted with the host's colour, a caption with an
// optional image, per-state alphas, a one-pixel press offset and a dashed focus rectangle. An
// application reacts to it by binding a handler to EXM_CLICK.
//
//   start.Create(host_window, 105, 292, 80, 40, "开始查询", {.font_name = "微软雅黑"});
//   start.BindEvent(EXM_CLICK, OnStartClick);
class Button : public TextElement {
 public:
  int OnDrawBackground(ElementPaintContext& context, int state) override;
  int OnDrawContent(ElementPaintContext& context, int state, const RectF& text_rect,
                    const RectF& image_rect) override;
  LRESULT OnMessage(Element* element, std::uint32_t message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace directui
