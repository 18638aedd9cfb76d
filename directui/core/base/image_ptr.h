#pragma once

#include <memory>

#include "platform/gfx/image.h"

namespace directui {

// A decoded picture the framework owns.
using ImagePtr = std::unique_ptr<platform::gfx::Image>;

}  // namespace directui
