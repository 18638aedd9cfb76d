#include "directui/core/host/work_area.h"

namespace directui {

// Reads the desktop's work area as left, top, width and height; all four are zero when the
// rectangle is empty.
WorkArea GetWorkArea(platform::os::Desktop& desktop) {
  const platform::os::Rect r = desktop.work_area();
  if (r.empty()) return {};
  return {r.left, r.top, r.width(), r.height()};
}

}  // namespace directui
