/*
 * Keeps icons of one fixed size and answers lookups that tolerate bad indices and absent lists.
 */
#include "directui/controls/image_list.h"

namespace directui {

// Either side below 1 zeroes both, so (16, 0) gives 0 by 0 and Add refuses every icon.
ImageList::ImageList(int width, int height)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0) {}

int ImageList::Add(const platform::gfx::Bitmap& icon) {
  if (width_ == 0 || icon.empty() || icon.width() != width_ || icon.height() != height_) return -1;
  // The bitmap is cloned, so the caller may change or free its own copy afterwards.
  icons_.push_back(platform::gfx::Image::still(icon.clone()));
  return count() - 1;
}

const platform::gfx::Image* ImageList::Icon(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return &icons_[static_cast<std::size_t>(index)];
}

const platform::gfx::Image* IconOf(const ImageList* list, int index) {
  return list != nullptr ? list->Icon(index) : nullptr;
}

int IconWidthOf(const ImageList* list) {
  return list != nullptr ? list->width() : 0;
}

int IconHeightOf(const ImageList* list) {
  return list != nullptr ? list->height() : 0;
}

}  // namespace directui
