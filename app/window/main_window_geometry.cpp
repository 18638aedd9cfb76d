#include "app/window/main_window_geometry.h"

#include <algorithm>

#include "app/settings/window_settings.h"

namespace app {
namespace {

constexpr float kMargin = 12;
constexpr float kListTop = 30;
// The list ends 5 above the buttons, which end 11 above the window's bottom edge.
constexpr float kListBottomGap = 56;
constexpr float kButtonWidth = 80;
constexpr float kButtonHeight = 40;
constexpr float kButtonBottomGap = 51;
constexpr int kButtons = 4;
// The list's vertical scroll bar and border.
constexpr int kListChrome = 14;

}  // namespace

MainWindowBoxes MainWindowGeometry(int width, int height) {
  const float w = static_cast<float>(std::max(width, kSmallestWindowWidth));
  const float h = static_cast<float>(std::max(height, kSmallestWindowHeight));
  const float button_y = h - kButtonBottomGap;
  // The buttons' left edges divide the row evenly, the first and the last at the margins.
  const float step = (w - 2 * kMargin - kButtonWidth) / (kButtons - 1);
  const auto button = [&](int i) {
    return WindowBox{kMargin + static_cast<float>(i) * step, button_y, kButtonWidth, kButtonHeight};
  };
  return {.list = {kMargin, kListTop, w - 2 * kMargin, h - kListTop - kListBottomGap},
          .import_button = button(0),
          .start_button = button(1),
          .stop_button = button(2),
          .export_button = button(3)};
}

int ListColumnRoom(float list_width) {
  return static_cast<int>(list_width) - kListChrome;
}

}  // namespace app
