/*
 * Registers MainWindow's class, creates and shows the window, and answers its close request. Until
 * MainHost is attached, MainWindowProc paints a plain grey client area with a 1-unit frame, and it
 * keeps the window from shrinking below its first size. Icons holds the program icons, which both
 * the class registration and SetIcons use. OnCloseRequest either ends the process at once or,
 * while a modal wait runs, posts a quit and records that in closing_with_dialog_open for
 * ClosingWithDialogOpen to report.
 */
#include "app/window/main_window.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "app/startup/globals.h"
#include "app/window/main_window_layout.h"
#include "app/window/window_memory.h"
#include "directui/core/host/window_class_registration.h"
#include "directui/core/host/window_icons.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/shell/child_wait.h"

namespace app {
namespace {

namespace os = platform::os;
namespace gfx = platform::gfx;

// The button-face grey the window paints itself with while no host is bound to it, framed by a
// darker line so the window reads as a window.
constexpr gfx::Argb kBackground = 0xFFF0F0F0;
constexpr gfx::Argb kFrame = 0xFF7A7A7A;

// This is set only by OnCloseRequest and is never cleared.
bool closing_with_dialog_open = false;

// The program's icons; the window shows them for as long as it lives, which is the process.
struct ProgramIcons {
  std::shared_ptr<const os::Icon> big = directui::ProgramIcon(true);
  std::shared_ptr<const os::Icon> small = directui::ProgramIcon(false);
};
const ProgramIcons& Icons() {
  // The function-local static loads both icons once, on the first call, and keeps them for the
  // rest of the process.
  static const ProgramIcons icons;
  return icons;
}

void PaintPlainFrame(os::Desktop& desktop, os::Window window) {
  desktop.begin_paint(window);
  const os::Rect client = desktop.client_rect(window);
  gfx::Bitmap canvas = gfx::Bitmap::create(client.width(), client.height(), desktop.scale());
  // An empty bitmap, such as one for a zero-sized client area, ends the paint without presenting
  // anything.
  if (canvas.empty()) return;
  {
    gfx::Graphics g(canvas);
    g.clear(kBackground);
    const float w = static_cast<float>(client.width());
    const float h = static_cast<float>(client.height());
    // The four 1-unit strips are the top, bottom, left and right edges. For a 300 × 200 client,
    // the bottom strip sits at y = 199.
    g.fill_rectangle(gfx::SolidBrush{kFrame}, {0, 0, w, 1});
    g.fill_rectangle(gfx::SolidBrush{kFrame}, {0, h - 1, w, 1});
    g.fill_rectangle(gfx::SolidBrush{kFrame}, {0, 0, 1, h});
    g.fill_rectangle(gfx::SolidBrush{kFrame}, {w - 1, 0, 1, h});
  }
  desktop.present(window, os::PixelView{canvas.pixels(), canvas.pixel_width(),
                                        canvas.pixel_height(), canvas.stride()});
}

os::LRESULT MainWindowProc(os::Desktop& desktop, os::Window window, std::uint32_t message,
                           os::WPARAM wparam, os::LPARAM lparam) {
  switch (message) {
    case os::WM_CLOSE:
      OnCloseRequest();
      return 0;
    case os::WM_GETMINMAXINFO:
      // The list and the four buttons need the room of the window as it first opened.
      if (auto* info = reinterpret_cast<os::MinMaxInfo*>(lparam)) {
        // A null lparam is skipped; the minimum is only ever raised, never lowered, so a larger
        // system minimum stands.
        info->min_track_size.x = std::max(info->min_track_size.x, kMainWindowSize.width);
        info->min_track_size.y = std::max(info->min_track_size.y, kMainWindowSize.height);
      }
      return 0;
    case os::WM_PAINT:
      // Once MainHost is bound it has painted the window before passing the message on.
      if (!MainHost || !MainHost->attached()) PaintPlainFrame(desktop, window);
      return 0;
    default:
      // Every other message goes to the default procedure.
      return desktop.def_window_proc(window, message, wparam, lparam);
  }
}

void SetIcons(os::Desktop& desktop, os::Window window) {
  directui::SetWindowIcon(desktop, window, Icons().big.get(), true);
  directui::SetWindowIcon(desktop, window, Icons().small.get(), false);
}

}  // namespace

os::Window CreateMainWindow(os::Desktop& desktop) {
  // The procedure captures desktop by reference, so the desktop must outlive the registered class.
  directui::RegisterWindowClass(desktop, {.class_name = kMainWindowClass,
                                          .icon = Icons().big,
                                          .procedure = [&desktop](os::Window w, std::uint32_t m,
                                                                  os::WPARAM wp, os::LPARAM lp) {
                                            return MainWindowProc(desktop, w, m, wp, lp);
                                          }});
  os::CreateWindowParams params;
  params.class_name = kMainWindowClass;
  params.title = kMainWindowCaption;
  params.style = os::WS_OVERLAPPEDWINDOW;
  params.position = kMainWindowPosition;
  const WindowSettings& remembered = RememberedWindowSettings();
  // The position is fixed, while the size comes from the remembered settings.
  params.size = {remembered.width, remembered.height};
  const os::Window window = desktop.create_window(params);
  // When creation fails, the null window is returned and MainWindow is left unset.
  if (!window) return window;
  // MainWindow is set before SetIcons and OnMainWindowCreated, which both read it.
  MainWindow = window;
  SetIcons(desktop, window);
  OnMainWindowCreated();
  desktop.show_window(window, os::SW_SHOWNORMAL);
  desktop.update_window(window);
  return window;
}

void OnCloseRequest() {
  // The window's size is remembered before either way of closing.
  RememberWindow();
  if (platform::shell::ModalWaitRunning() && ProgramDesktop != nullptr) {
    closing_with_dialog_open = true;
    ProgramDesktop->post_quit_message(0);
    return;
  }
  // _exit skips destructors and atexit handlers, so nothing buffered is flushed here.
  _exit(0);
}

bool ClosingWithDialogOpen() {
  return closing_with_dialog_open;
}

}  // namespace app
