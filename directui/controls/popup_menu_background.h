#pragma once

#include <cstdint>

#include "directui/core/drawing/colour.h"
#include "platform/gfx/graphics.h"
#include "platform/os/desktop.h"

namespace directui {

// The colour's red, green and blue with red in the lowest byte, as hosts keep colours.
std::uint32_t ColourRefOf(Argb colour);

// The menu window's background, painted as its host's paint handler: a white panel with soft
// shadow rings on a transparent surface and a coloured strip behind the icons, in the menu's
// accent colour or, without one, the owner window's background colour.
void PaintMenuBackground(platform::os::Desktop& desktop, platform::os::Window window,
                         platform::gfx::Graphics& graphics, int width, int height);

}  // namespace directui
