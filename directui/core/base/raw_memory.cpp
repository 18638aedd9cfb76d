/*
 * Allocates, frees and copies into plain byte blocks, which release themselves through free when
 * they go away.
 */
#include "directui/core/base/raw_memory.h"

#include <cstring>

namespace directui {

RawBlock RawAlloc(std::size_t size) {
  RawBlock block;
  if (size == 0) return block;
  // calloc gives zero-filled bytes.
  block.memory_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
  // A failed allocation leaves size 0, so empty() and size() agree.
  if (block.memory_) block.size_ = size;
  return block;
}

void RawFree(RawBlock& block) {
  block.memory_.reset();
  block.size_ = 0;
}

void CopyBytesTo(void* address, std::span<const std::uint8_t> bytes,
                 std::optional<std::size_t> count) {
  if (address == nullptr || bytes.empty()) return;
  std::size_t n = bytes.size();
  // A count of 0, or of at least the span's size, copies every byte.
  if (count && *count > 0 && *count < n) n = *count;
  std::memcpy(address, bytes.data(), n);
}

}  // namespace directui
