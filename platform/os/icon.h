#pragma once

#include <cstdint>
#include <vector>

#include "platform/os/pixel_view.h"

namespace platform::os {

// A window or class icon: premultiplied ARGB32 pixels, rows packed. An icon whose alpha bytes
// are all zero carries plain colours instead, and its mask says where it is transparent.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels{};
  // One byte per pixel, rows packed: non-zero where the icon is transparent. Empty: no pixel is.
  std::vector<std::uint8_t> mask{};

  bool empty() const { return width <= 0 || height <= 0 || pixels.size() < size_t(width) * height; }
  PixelView view() const {
    return empty() ? PixelView{} : PixelView{pixels.data(), width, height, width * 4};
  }
  friend bool operator==(const Icon&, const Icon&) = default;
};

}  // namespace platform::os
