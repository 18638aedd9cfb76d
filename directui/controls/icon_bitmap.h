#pragma once

#include "directui/core/base/image_ptr.h"
#include "platform/os/icon.h"

namespace directui {

// The icon as a still 32-bit ARGB picture of its size. An icon with any non-zero alpha byte
// keeps its per-pixel alpha; one whose alpha bytes are all zero is opaque where its mask lets
// it be and transparent elsewhere. Null without an icon or for an empty one.
ImagePtr IconToBitmap(const platform::os::Icon* icon);

}  // namespace directui
