/*
 * Fills the process-wide resources in a fixed sequence and registers the window class last.
 */
#include "directui/core/base/framework_init.h"

#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/fonts.h"
#include "directui/core/drawing/image_bytes.h"
#include "directui/core/host/window_class_registration.h"
#include "resources/pictures.h"

namespace directui {

void InitFramework(platform::os::Desktop& desktop) {
  // The drawing library needs no start-up of its own.
  OsMajorVersion = 0;
  DefaultFont = PickDefaultFont(desktop);
  DefaultCursor = platform::os::CursorShape::arrow;
  // Of the two embedded strips, the one nearer the desktop scale is taken, and its scale goes to
  // the loader with it.
  const ScaledPictureBytes strip =
      NearestPicture(resources::CaptionButtons(), resources::CaptionButtons2x(), desktop.scale());
  SpriteImage = LoadImageFromBytes(strip.bytes, {.add_signature = true, .scale = strip.scale});
  RegisterWindowClass(desktop);
}

}  // namespace directui
