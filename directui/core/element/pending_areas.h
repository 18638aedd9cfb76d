#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <unordered_set>

#include "directui/core/base/rect_f.h"

namespace directui {

// Areas waiting to be composed, in order, each at most once. Adding at either end and taking
// the first cost the same however many areas wait.
class PendingAreas {
 public:
  // False, changing nothing, when an equal area waits already (it keeps its place) or the area
  // has a value that is not a number (it covers no pixel and would never equal itself).
  bool PushBack(const RectF& area);
  bool PushFront(const RectF& area);
  std::optional<RectF> PopFront();
  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }
  void clear();
  // First to last.
  std::deque<RectF>::const_iterator begin() const { return order_.begin(); }
  std::deque<RectF>::const_iterator end() const { return order_.end(); }

 private:
  struct Hash {
    std::size_t operator()(const RectF& area) const;
  };

  bool Admit(const RectF& area);

  std::deque<RectF> order_;
  std::unordered_set<RectF, Hash> members_;
};

}  // namespace directui
