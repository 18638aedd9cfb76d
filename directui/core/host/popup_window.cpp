/*
 * Creates a framework popup window. Each unset parameter takes its default, and a missing
 * coordinate centres the window on the work area. The code-page 936 class name and title are
 * converted before creation, and the new window then gets explicit icons and, if asked, is shown
 * and painted.
 */
#include "directui/core/host/popup_window.h"

#include "directui/core/base/ansi_text.h"
#include "directui/core/host/window_class_registration.h"
#include "directui/core/host/window_icons.h"
#include "directui/core/host/work_area.h"

namespace directui {
namespace {

using platform::os::Window;

// The offset that centres `size` in the span [start, start + extent), truncated toward zero.
int Centred(int start, int extent, int size) {
  // For example, a 380-wide window in a work area starting at 0 and 1366 wide gets 0 + (1366 -
  // 380) / 2 = 493.
  return start + (extent - size) / 2;
}

void GiveExplicitIcons(platform::os::Desktop& desktop, Window window) {
  // Each icon the window reports, its own or its class's, is set back as its own; the small one
  // goes first.
  SetWindowIcon(desktop, window, GetWindowIcon(desktop, window, false), false);
  SetWindowIcon(desktop, window, GetWindowIcon(desktop, window, true), true);
}

}  // namespace

Window CreatePopupWindow(platform::os::Desktop& desktop, const PopupWindowParams& params) {
  const int width = params.width.value_or(kPopupDefaultWidth);
  const int height = params.height.value_or(kPopupDefaultHeight);
  WorkArea area;
  // The work area is read only when a coordinate is missing. Otherwise it stays all zero, and the
  // centred value computed from it is discarded by value_or.
  if (!params.x || !params.y) area = GetWorkArea(desktop);
  const int x = params.x.value_or(Centred(area.left, area.width, width));
  const int y = params.y.value_or(Centred(area.top, area.height, height));

  platform::os::CreateWindowParams create;
  // The code-page 936 name is widened and then encoded as UTF-8 for the desktop.
  create.class_name = params.class_name ? platform::text::FromUtf16(AnsiToWide(*params.class_name),
                                                                    platform::text::kCodePageUtf8)
                                        : std::string(kFrameworkWindowClass);
  create.title = AnsiToWide(params.title);
  create.style = params.style.value_or(kPopupDefaultStyle);
  create.ex_style = params.ex_style;
  create.position = platform::os::Point{x, y};
  create.size = platform::os::Size{width, height};
  create.owner = params.parent;
  const Window window = desktop.create_window(create);
  // A failed creation returns the empty window, and no icons are set.
  if (!window) return window;

  GiveExplicitIcons(desktop, window);
  if (params.show) {
    desktop.show_window(window, platform::os::SW_SHOWNORMAL);
    desktop.update_window(window);
  }
  return window;
}

}  // namespace directui
