#pragma once

#include "platform/gfx/graphics.h"
#include "platform/os/desktop.h"

namespace directui {

// The menu window's background, painted as its host's paint handler: a white panel with soft
// shadow rings on a transparent surface and a coloured strip behind the icons, in the menu's
// accent colour or, without one, the owner window's background colour.
void PaintMenuBackground(platform::os::Desktop& desktop, platform::os::Window window,
                         platform::gfx::Graphics& graphics, int width, int height);

}  // namespace directui
