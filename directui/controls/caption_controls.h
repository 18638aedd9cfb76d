#pragma once

namespace directui {

// Gives every host its caption elements from the controls: the window icon as an Picture,
// the title as an Label and the caption buttons as CaptionButtons. Call it once on the
// user-interface thread at start-up, before any host attaches.
void RegisterCaptionControls();

}  // namespace directui
