#pragma once

namespace app {

// Where MainWindow's elements sit for a window of a size, in window units: the list takes all
// the room the window gains, the four buttons stay along the bottom, spread over its width.
struct WindowBox {
  float x, y, width, height;

  friend bool operator==(const WindowBox&, const WindowBox&) = default;
};

struct MainWindowBoxes {
  WindowBox list;
  WindowBox import_button;
  WindowBox start_button;
  WindowBox stop_button;
  WindowBox export_button;
};

// A size below the smallest window is laid out as the smallest.
MainWindowBoxes MainWindowGeometry(int width, int height);

// The room the list's columns share in a list this wide: less its scroll bar and border.
int ListColumnRoom(float list_width);

}  // namespace app
