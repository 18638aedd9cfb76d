#include "directui/core/element/compose_all.h"

#include <optional>

#include "directui/core/drawing/image_alpha.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host_record.h"

namespace directui {

void ComposeAllElements(Element* first, platform::gfx::Graphics& graphics, bool prerender) {
  for (Element* element = first; element != nullptr;) {
    Element* next = element->next_sibling;
    if (element->visible == 0) {
      element = next;
      continue;
    }
    // The two questions run handler code, which may destroy elements: the pass goes on from
    // what is still alive (a destroyed element asked for its area again).
    const HostRecord* host = element->host;
    const auto gone = [&] { return host != nullptr && host->Gone(element); };
    if (prerender) DispatchElementMessage(element, EXM_PRERENDER, 0, 0);
    int alpha = gone() ? 0 : element->alpha;
    if (!gone() && element->disabled != 0 &&
        DispatchElementMessage(element, EXM_QUERYDISABLEDALPHA, 0, 1) == -1) {
      alpha /= 2;
    }
    if (gone()) {
      element = host->Alive(next);
      continue;
    }
    DrawImageAlpha(graphics, &element->canvas, element->bounds, alpha);
    if (element->first_child != nullptr) {
      // The clip goes back exactly as it was, so a shaped window stays shaped for the siblings.
      const std::optional<platform::gfx::Region> saved = graphics.clip();
      graphics.set_clip(element->bounds, platform::gfx::CombineMode::intersect);
      ComposeAllElements(element->first_child, graphics, prerender);
      if (saved) {
        graphics.set_clip(*saved, platform::gfx::CombineMode::replace);
      } else {
        graphics.reset_clip();
      }
    }
    element = element->next_sibling;
  }
}

}  // namespace directui
