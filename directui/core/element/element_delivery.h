#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "directui/core/base/rect_f.h"
#include "directui/core/element/element.h"
#include "directui/core/host/host_record.h"

namespace directui {

// Calls the element's class handler and then the user handler bound to the message: with
// (element, message, wparam, lparam) for a root element, with (parent, element, message,
// wparam, lparam) for a child. The user handler's answer is ignored. 0 for a null element.
LRESULT DispatchElementMessage(Element* element, std::uint32_t message, WPARAM wparam,
                               LPARAM lparam);

// A message travelling to an element through EXM_DELIVER.
struct DeliveryBlock {
  std::uint32_t message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  // Posted blocks belong to the receiver, which frees them after dispatch; a sent block stays
  // the sender's.
  bool receiver_frees = false;
  // The serial of the element's creation when the block was made: a block for an element that
  // has been destroyed since (or for an earlier element at the same address) is dropped.
  std::uint64_t serial = 0;
  // Set by RunOnWindowThread: the delivery runs this instead of dispatching the message.
  const std::function<void()>* operation = nullptr;
  // Set by PostToWindowThread: the block's own operation, run instead of the message.
  std::function<void()> posted_operation{};
};

// The host's answer to EXM_DELIVER (wparam: the element, lparam: the block): dispatches the
// block's message to the element, or runs its operation, and answers the result; frees a
// posted block. A block for an element that is not alive on this host (with the serial the
// block names) is dropped: nothing runs and the answer is 0.
LRESULT DeliverElementMessage(const HostRecord& host, WPARAM element, LPARAM block);

// Frees a posted EXM_DELIVER block that is dropped on its way (the payload release of its post).
void ReleaseDeliveryBlock(WPARAM element, LPARAM block);

// Posts a block (receiver_frees set) to the element's window along `route`; the window then
// owns it. False when the post failed and the block is freed here.
bool PostDeliveryBlock(const Element::CallRoute& route, Element& element,
                       std::unique_ptr<DeliveryBlock> block);

// The area of an EXM_INVALIDATE; takes over and frees the copy a mode-1 request carries.
RectF TakeInvalidatedArea(WPARAM mode, LPARAM area);

// Frees the copy a posted EXM_INVALIDATE carries when it is dropped on its way.
void ReleaseInvalidatedArea(WPARAM mode, LPARAM area);

}  // namespace directui
