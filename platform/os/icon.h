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
  // The same icon drawn at other sizes, for task bars and switchers that pick the size they show.
  std::vector<Icon> other_sizes{};

  bool empty() const { return width <= 0 || height <= 0 || pixels.size() < size_t(width) * height; }
  PixelView view() const {
    return empty() ? PixelView{} : PixelView{pixels.data(), width, height, width * 4};
  }
  // This icon's pixels, then those of each other size that is not empty.
  std::vector<PixelView> views() const {
    std::vector<PixelView> all;
    if (!empty()) all.push_back(view());
    for (const Icon& other : other_sizes) {
      if (!other.empty()) all.push_back(other.view());
    }
    return all;
  }
  friend bool operator==(const Icon&, const Icon&) = default;
};

}  // namespace platform::os
