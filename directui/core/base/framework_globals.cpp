/*
 * Defines the process-wide resources; each starts zero or empty until InitFramework fills it.
 */
#include "directui/core/base/framework_globals.h"

namespace directui {

int OsMajorVersion = 0;
std::optional<platform::gfx::Font> DefaultFont;
platform::os::CursorShape DefaultCursor = platform::os::CursorShape::none;
std::shared_ptr<const platform::os::Icon> ClassIcon;
ImagePtr SpriteImage;

}  // namespace directui
