// Linking elements into the host's root list and their parents' child lists. List order is
// painting order: the head is painted first (bottom), the tail last (top).
#include "directui/core/element/element.h"
#include "directui/core/element/window_thread_call.h"
#include "directui/core/host/host_record.h"

namespace directui {

Element** Element::ListHead() {
  // A child lives in its parent's list and a root in its host's; a root without a host has no list
  // and gets null.
  if (!IsRoot()) return &parent->first_child;
  return host != nullptr ? &host->first_root : nullptr;
}

Element** Element::ListTail() {
  if (!IsRoot()) return &parent->last_child;
  return host != nullptr ? &host->last_root : nullptr;
}

void Element::AppendToList() {
  Element** head = ListHead();
  Element** tail = ListTail();
  // Without a list the element stays unlinked.
  if (head == nullptr || tail == nullptr) return;
  // An empty list gets this element as its head as well as its tail.
  if (*head == nullptr) *head = this;
  if (*tail != nullptr) (*tail)->next_sibling = this;
  previous_sibling = *tail;
  next_sibling = nullptr;
  *tail = this;
}

void Element::PrependToList() {
  Element** head = ListHead();
  Element** tail = ListTail();
  if (head == nullptr || tail == nullptr) return;
  if (*tail == nullptr) *tail = this;
  if (*head != nullptr) (*head)->previous_sibling = this;
  next_sibling = *head;
  previous_sibling = nullptr;
  *head = this;
}

void Element::SetParent(Element* new_parent) {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::SetParent(new_parent); });
    return;
  }
  if (new_parent == parent) return;
  // An element cannot hang below itself: that would take the subtree out of every list.
  for (Element* up = new_parent; up != nullptr; up = up->parent) {
    if (up == this) return;
  }
  // Unlink runs before the parent changes because it finds the old list through the old parent.
  Unlink();
  parent = new_parent;
  // A reparented element goes to the tail, so it is painted on top of its new siblings.
  AppendToList();
  Invalidate();
}

void Element::SetZOrder(int position, bool redraw) {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::SetZOrder(position, redraw); });
    return;
  }
  Unlink();
  // A value of 2 puts the element at the head of its list, painted first and so at the bottom; any
  // other value puts it at the tail, on top.
  if (position == 2) {
    PrependToList();
  } else {
    AppendToList();
  }
  if (redraw) Invalidate();
}

void Element::Unlink() {
  if (!OnWindowThread()) {
    RunOnWindowThread(*this, [&] { Element::Unlink(); });
    return;
  }
  if (IsRoot()) {
    // A root is first looked for in the host's list: if it is not there, only its sibling links
    // are cleared, so the host's head and tail are never rewritten for it.
    Element* found = host != nullptr ? host->first_root : nullptr;
    while (found != nullptr && found != this) found = found->next_sibling;
    if (found == nullptr) {
      previous_sibling = next_sibling = nullptr;
      return;
    }
  }
  Element** head = ListHead();
  Element** tail = ListTail();
  // Head and tail move to the neighbours before the neighbours are joined, so a one-element list
  // ends up empty.
  if (head != nullptr && *head == this) *head = next_sibling;
  if (tail != nullptr && *tail == this) *tail = previous_sibling;
  if (previous_sibling != nullptr) previous_sibling->next_sibling = next_sibling;
  if (next_sibling != nullptr) next_sibling->previous_sibling = previous_sibling;
  previous_sibling = next_sibling = nullptr;
}

}  // namespace directui
