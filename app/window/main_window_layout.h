#pragma once

#include <cstdint>

#include "directui/core/host/caption_flags.h"

namespace app {

// MainWindow's "created" event, in one pass: the branding title, MainHost bound to the window
// with the sky background and the settings, minimise and close buttons, the wipe from the
// top, every element at its place, the bindings, the window menu and, last, the back panel
// hidden.
void OnMainWindowCreated();

// The caption buttons MainHost gives the window: settings, minimise and close.
inline constexpr std::uint32_t kMainCaptionFlags =
    directui::CF_SETTINGS | directui::CF_MINIMIZE | directui::CF_CLOSE;

}  // namespace app
