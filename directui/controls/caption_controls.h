#pragma once

namespace directui {

// Gives every host its caption elements from the controls: the window icon as an Ex_Picture,
// the title as an Ex_Label and the caption buttons as Ex_CaptionButtons. Call it once on the
// user-interface thread at start-up, before any host attaches.
void RegisterCaptionControls();

}  // namespace directui
