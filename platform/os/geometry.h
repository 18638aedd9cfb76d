#pragma once

#include "platform/base/geometry.h"

namespace platform::os {

using platform::Point;
using platform::Rect;
using platform::Size;

}  // namespace platform::os
