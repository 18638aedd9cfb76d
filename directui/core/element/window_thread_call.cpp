#include "directui/core/element/window_thread_call.h"

#include <memory>

#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"

namespace directui {

bool DeliverOperation(Element& element, const std::function<void()>& operation) {
  // The route, not the element's fields: the window's thread may be destroying it right now.
  const Element::CallRoute route = element.Route();
  if (!route.window) return false;
  DeliveryBlock block{.serial = route.serial, .operation = &operation};
  return route.window.desktop->send_message(route.window.window, EXM_DELIVER,
                                            reinterpret_cast<WPARAM>(&element),
                                            reinterpret_cast<LPARAM>(&block)) == 1;
}

bool PostToWindowThread(Element& element, std::function<void()> operation) {
  const Element::CallRoute route = element.Route();
  if (!route.window) return false;
  return PostDeliveryBlock(
      route, element,
      std::make_unique<DeliveryBlock>(DeliveryBlock{.receiver_frees = true,
                                                    .serial = route.serial,
                                                    .posted_operation = std::move(operation)}));
}

bool RunsHere(const Element& element) {
  const HostWindow window = element.Route().window;
  // A window that is gone belongs to no thread.
  return window && window.desktop->is_own_window(window.window);
}

}  // namespace directui
