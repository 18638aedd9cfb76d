/*
 * Carries messages and operations to elements on their window's thread. SendEvent and PostEvent
 * wrap a message in a DeliveryBlock stamped with the element's creation serial and route it as
 * EXM_DELIVER to the host window. There DeliverElementMessage checks that the element is still
 * alive with that serial before it runs the block's operation or calls DispatchElementMessage,
 * which calls the class handler and then the bound user handler. A sent block lives on the
 * sender's stack, while a posted one belongs to the receiver or is freed by ReleaseDeliveryBlock
 * when the post is dropped. The EXM_INVALIDATE helpers follow the same ownership rule for mode-1
 * areas.
 */
#include "directui/core/element/element_delivery.h"

#include <memory>

#include "directui/core/base/thread_check.h"
#include "directui/core/element/element_messages.h"

namespace directui {

LRESULT DispatchElementMessage(Element* element, std::uint32_t message, WPARAM wparam,
                               LPARAM lparam) {
  if (element == nullptr) return 0;
  if (!element->OnWindowThread()) {
    ReportWrongThread("DispatchElementMessage");
    return 0;
  }
  // The handler may destroy the element, or release it altogether: afterwards it is looked at
  // only while it is still alive.
  const std::shared_ptr<const LiveElements> live =
      element->host != nullptr ? element->host->live_elements : nullptr;
  // Captured before the handler runs: if the element is destroyed and another is created at the
  // same address, the serial no longer matches and the user handler is skipped.
  const std::uint64_t serial = element->serial;
  const LRESULT result = element->HandleMessage(element, message, wparam, lparam);
  // Without a host there is no live set, so this check is skipped and the element is used as is.
  if (live != nullptr && !live->Contains(element, serial)) return result;
  // A copy: the handler may rebind or destroy the element while it runs.
  const Routine* bound = element->event_table.Find(message, wparam);
  if (bound == nullptr) return result;
  const Routine handler = *bound;
  const auto self = reinterpret_cast<RoutineArg>(element);
  if (element->parent == nullptr) {
    CallRoutine(handler, self, message, static_cast<RoutineArg>(wparam), lparam);
  } else {
    CallRoutine(handler, reinterpret_cast<RoutineArg>(element->parent), self, message,
                static_cast<RoutineArg>(wparam), lparam);
  }
  return result;
}

LRESULT Element::SendEvent(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  // The route, not the fields: another thread may call while the window's thread destroys.
  const CallRoute route = Route();
  if (!route.window) return 0;
  DeliveryBlock block{
      .message = message, .wparam = wparam, .lparam = lparam, .serial = route.serial};
  return route.window.desktop->send_message(route.window.window, EXM_DELIVER,
                                            reinterpret_cast<WPARAM>(this),
                                            reinterpret_cast<LPARAM>(&block));
}

bool Element::PostEvent(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  const CallRoute route = Route();
  if (!route.window) return false;
  return PostDeliveryBlock(route, *this,
                           std::make_unique<DeliveryBlock>(DeliveryBlock{.message = message,
                                                                         .wparam = wparam,
                                                                         .lparam = lparam,
                                                                         .receiver_frees = true,
                                                                         .serial = route.serial}));
}

bool PostDeliveryBlock(const Element::CallRoute& route, Element& element,
                       std::unique_ptr<DeliveryBlock> block) {
  if (!route.window.desktop->post_message(
          route.window.window, EXM_DELIVER, reinterpret_cast<WPARAM>(&element),
          reinterpret_cast<LPARAM>(block.get()), ReleaseDeliveryBlock)) {
    return false;
  }
  // Ownership is given up only after a successful post: on failure the unique_ptr frees the block
  // on return, and once posted, ReleaseDeliveryBlock frees it if the message is dropped.
  block.release();
  return true;
}

LRESULT DeliverElementMessage(const HostRecord& host, WPARAM element, LPARAM block) {
  auto* delivered = reinterpret_cast<DeliveryBlock*>(block);
  if (delivered == nullptr) return 0;
  // Taken over at once so that a posted block is freed on every return below, including the one
  // for a dead element; a sent block gives an empty pointer and stays with its sender.
  std::unique_ptr<DeliveryBlock> owned(delivered->receiver_frees ? delivered : nullptr);
  auto* addressed = reinterpret_cast<Element*>(element);
  if (!host.live_elements->Contains(addressed, delivered->serial)) return 0;
  // An operation runs in place of the message, the pointer form before the block's own function;
  // either one answers 1.
  if (delivered->operation != nullptr) {
    (*delivered->operation)();
    return 1;
  }
  if (delivered->posted_operation) {
    delivered->posted_operation();
    return 1;
  }
  return DispatchElementMessage(addressed, delivered->message, delivered->wparam,
                                delivered->lparam);
}

void ReleaseDeliveryBlock(WPARAM, LPARAM block) {
  auto* dropped = reinterpret_cast<DeliveryBlock*>(block);
  const std::unique_ptr<DeliveryBlock> owned(
      dropped != nullptr && dropped->receiver_frees ? dropped : nullptr);
}

RectF TakeInvalidatedArea(WPARAM mode, LPARAM area) {
  // Any mode other than 1 only reads the rectangle the pointer names, such as the element's live
  // bounds that EndElementPaint sends synchronously.
  if (mode != 1) return ReadRectF(reinterpret_cast<const void*>(area));
  std::unique_ptr<RectF> owned(reinterpret_cast<RectF*>(area));
  // A null mode-1 area gives an empty rectangle.
  return owned ? *owned : RectF{};
}

void ReleaseInvalidatedArea(WPARAM mode, LPARAM area) {
  // The rectangle is discarded; taking it is what frees a mode-1 copy.
  TakeInvalidatedArea(mode, area);
}

}  // namespace directui
