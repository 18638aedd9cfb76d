#pragma once

#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/image.h"

namespace directui {

// Icons of one size, addressed by index, for the cells and column titles of a list. The list
// only borrows it: the owner keeps it alive while a list draws from it.
class ImageList {
 public:
  // Sides below 1 make a list that takes no icon.
  ImageList(int width, int height);

  // Adds a copy of the icon; its index, or -1 when its size is not the list's.
  int Add(const platform::gfx::Bitmap& icon);

  int width() const { return width_; }
  int height() const { return height_; }
  int count() const { return static_cast<int>(icons_.size()); }
  // Null for -1 and every index outside the list.
  const platform::gfx::Image* Icon(int index) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<platform::gfx::Image> icons_;
};

// The icon, or null without a list; and the icon size a layout counts, 0 without a list.
const platform::gfx::Image* IconOf(const ImageList* list, int index);
int IconWidthOf(const ImageList* list);
int IconHeightOf(const ImageList* list);

}  // namespace directui
