/*
 * Registers a window class. Each option left out takes a framework default, and the icon the class
 * ends up with is stored in the shared ClassIcon.
 */
#include "directui/core/host/window_class_registration.h"

#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/host/window_icons.h"

namespace directui {

bool RegisterWindowClass(platform::os::Desktop& desktop, const WindowClassOptions& options) {
  platform::os::WindowClass window_class;
  window_class.name = options.class_name
                          ? platform::text::FromUtf16(AnsiToWide(*options.class_name),
                                                      platform::text::kCodePageUtf8)
                          : std::string(kFrameworkWindowClass);
  window_class.style = options.style.value_or(platform::os::CS_DBLCLKS);
  window_class.procedure = options.procedure;
  // An empty icon pointer takes the program's 48-pixel icon, which carries its other sizes.
  window_class.icon = options.icon ? options.icon : ProgramIcon(true);
  window_class.cursor = options.cursor.value_or(DefaultCursor);
  // ClassIcon is set before registering, so it changes even when register_class then fails.
  ClassIcon = window_class.icon;
  return desktop.register_class(std::move(window_class));
}

}  // namespace directui
