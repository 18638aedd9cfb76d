#include "directui/core/element/window_thread_call.h"

#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_messages.h"

namespace directui {

bool DeliverOperation(Ex_Element& element, const std::function<void()>& operation) {
  const HostWindow window = element.host_window;
  if (!window) return false;
  DeliveryBlock block{.operation = &operation};
  return window.desktop->send_message(window.window, EXM_DELIVER, element.HandleParam(),
                                      reinterpret_cast<LPARAM>(&block)) == 1;
}

}  // namespace directui
