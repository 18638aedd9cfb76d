#pragma once

#include <cstdint>
#include <unordered_map>

namespace directui {

class Element;

// The elements of one host that are created and not destroyed, each with the serial of its
// creation. A handle that comes back to the host (through a queued message, a timer, a
// mnemonic or one of the host's element references) is used only while it is here; the serial
// tells a message addressed to an earlier element from one for a later element that happens
// to live at the same address.
class LiveElements {
 public:
  void Add(const Element* element, std::uint64_t serial) { serials_[element] = serial; }
  void Remove(const Element* element) { serials_.erase(element); }
  bool Contains(const Element* element) const { return serials_.contains(element); }
  bool Contains(const Element* element, std::uint64_t serial) const {
    const auto found = serials_.find(element);
    return found != serials_.end() && found->second == serial;
  }

 private:
  std::unordered_map<const Element*, std::uint64_t> serials_;
};

}  // namespace directui
