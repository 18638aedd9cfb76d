/*
 * Queues rectangles waiting to be redrawn, without duplicates: a deque keeps their order, and a
 * hash set of the same areas refuses any area already queued until PopFront takes it out of both.
 */
#include "directui/core/element/pending_areas.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace directui {

namespace {

std::size_t Bits(float value) {
  // -0 and +0 are equal, so they must hash alike.
  return std::bit_cast<std::uint32_t>(value + 0.0f);
}

}  // namespace

std::size_t PendingAreas::Hash::operator()(const RectF& area) const {
  std::size_t h = Bits(area.x);
  // The four coordinates are combined in order, so rectangles with swapped values usually hash
  // differently.
  for (const float value : {area.y, area.width, area.height}) h = h * 1000003u ^ Bits(value);
  return h;
}

bool PendingAreas::Admit(const RectF& area) {
  if (std::isnan(area.x) || std::isnan(area.y) || std::isnan(area.width) ||
      std::isnan(area.height)) {
    return false;
  }
  // insert reports false for an area already present, so neither push adds it twice.
  return members_.insert(area).second;
}

bool PendingAreas::PushBack(const RectF& area) {
  if (!Admit(area)) return false;
  order_.push_back(area);
  return true;
}

bool PendingAreas::PushFront(const RectF& area) {
  if (!Admit(area)) return false;
  order_.push_front(area);
  return true;
}

std::optional<RectF> PendingAreas::PopFront() {
  if (order_.empty()) return std::nullopt;
  const RectF area = order_.front();
  order_.pop_front();
  members_.erase(area);
  return area;
}

void PendingAreas::clear() {
  order_.clear();
  members_.clear();
}

}  // namespace directui
