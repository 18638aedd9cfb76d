/*
 * Builds RectF records from whole pixels or from raw bytes.
 */
#include "directui/core/base/rect_f.h"

#include <cstring>

namespace directui {

RectF MakeRectF(int x, int y, int width, int height) {
  return RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
               static_cast<float>(height)};
}

RectF ReadRectF(const void* address) {
  RectF r;
  // Exactly 16 bytes are copied; a null address leaves the value-initialised record.
  if (address != nullptr) std::memcpy(&r, address, sizeof r);
  return r;
}

}  // namespace directui
