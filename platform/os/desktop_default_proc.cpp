// The default handling every window procedure ends in.

#include <algorithm>
#include <cstring>

#include "platform/os/desktop.h"
#include "platform/os/utf.h"
#include "platform/os/virtual_keys.h"
#include "platform/os/window_record.h"

namespace platform::os {
namespace {

// SC_SIZE's low four bits name the edge.
MoveSizeEdge edge_of_size_command(WPARAM command) {
  // Only the low four bits are read, and any value outside the WMSZ_* set falls through to
  // bottom_right with WMSZ_BOTTOMRIGHT, so a caller always gets an edge back: for example SC_SIZE
  // | WMSZ_TOP gives top.
  switch (command & 0xF) {
    case WMSZ_LEFT:
      return MoveSizeEdge::left;
    case WMSZ_RIGHT:
      return MoveSizeEdge::right;
    case WMSZ_TOP:
      return MoveSizeEdge::top;
    case WMSZ_TOPLEFT:
      return MoveSizeEdge::top_left;
    case WMSZ_TOPRIGHT:
      return MoveSizeEdge::top_right;
    case WMSZ_BOTTOM:
      return MoveSizeEdge::bottom;
    case WMSZ_BOTTOMLEFT:
      return MoveSizeEdge::bottom_left;
    case WMSZ_BOTTOMRIGHT:
    default:
      return MoveSizeEdge::bottom_right;
  }
}

// The sizing hit codes form one contiguous range, which def_window_proc relies on to turn a hit
// into a WMSZ_* edge by subtraction.
bool is_sizing_hit(LRESULT hit) {
  return hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
}

}  // namespace

LRESULT Desktop::def_window_proc(Window window, std::uint32_t message, WPARAM wparam,
                                 LPARAM lparam) {
  // A dead handle answers 0 to every message before any default runs.
  if (!is_window(window)) return 0;
  switch (message) {
    case WM_CLOSE:
      // Only the window's own thread may destroy it, which holds here because procedures run on
      // that thread.
      destroy_window(window);
      return 0;
    case WM_SYSCOMMAND:
      return default_system_command(window, wparam);
    case WM_NCLBUTTONDOWN: {
      auto hit = static_cast<LRESULT>(wparam);
      if (hit == HTCAPTION) {
        // The caption is turned into SC_MOVE and sent to the window itself, so its procedure can
        // still refuse or change the move before the default system command starts the move loop.
        send_message(window, WM_SYSCOMMAND, SC_MOVE | static_cast<WPARAM>(HTCAPTION), lparam);
      } else if (is_sizing_hit(hit)) {
        // HTLEFT .. HTBOTTOMRIGHT line up with WMSZ_LEFT .. WMSZ_BOTTOMRIGHT.
        send_message(window, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + 1),
                     lparam);
      }
      // Any other non-client hit is ignored.
      return 0;
    }
    case WM_NCCALCSIZE:
      return 0;  // no frame: the client area is the whole window
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCACTIVATE:
      return 1;
    case WM_ACTIVATE:
      // Activation of any kind other than WA_INACTIVE gives the window the focus unless it is
      // minimised; activate() clears a stale focus left elsewhere if this is not done.
      if (low_word(wparam) != WA_INACTIVE && !is_iconic(window)) set_focus(window);
      return 0;
    case WM_SETTEXT:
      return default_set_text(window, lparam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(window_text(window).size());
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(lparam);
      if (!buffer || wparam == 0) return 0;
      std::u16string text = window_text(window);
      // wparam is the buffer capacity including the terminator. With a 10-unit title and wparam 4,
      // three units are copied, buffer[3] gets the zero and 3 is returned.
      std::size_t n = std::min<std::size_t>(text.size(), wparam - 1);
      std::copy_n(text.data(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_SETICON:
      return default_set_icon(window, wparam, lparam);
    case WM_GETICON: {
      // Any wparam other than ICON_BIG reads the small icon.
      const Icon* icon = window_icon(window, wparam == ICON_BIG);
      return reinterpret_cast<LRESULT>(icon);
    }
    case WM_SETCURSOR:
      return default_set_cursor(window, lparam);
    case WM_PAINT:
      // Validating the whole window stops further WM_PAINT for it.
      validate_rect(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SYSKEYDOWN:
      // VK_F1 + 3 is F4, and bit 29 of lparam is the Alt bit that key() sets. The close is posted,
      // so it runs after the current key message is finished.
      if (wparam == VK_F1 + 3 && (lparam & (1 << 29))) {  // Alt+F4
        post_message(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT Desktop::default_system_command(Window window, WPARAM command) {
  // The low four bits are masked off because SC_SIZE carries its edge there.
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      // Closing goes through WM_CLOSE, so a procedure can veto it before the default destroys the
      // window.
      send_message(window, WM_CLOSE, 0, 0);
      return 0;
    case SC_MOVE:
      begin_move_size(window, MoveSizeEdge::move);
      return 0;
    case SC_SIZE:
      begin_move_size(window, edge_of_size_command(command));
      return 0;
    case SC_MAXIMIZE:
      show_window(window, SW_MAXIMIZE);
      return 0;
    case SC_MINIMIZE:
      show_window(window, SW_MINIMIZE);
      return 0;
    case SC_RESTORE:
      show_window(window, SW_RESTORE);
      return 0;
    default:
      return 0;
  }
}

LRESULT Desktop::default_set_text(Window window, LPARAM text) {
  const auto* chars = reinterpret_cast<const char16_t*>(text);
  // A null lparam clears the text.
  std::u16string value = chars ? std::u16string(chars) : std::u16string();
  {
    Lock lock(mu_);
    WindowRecord* rec = find(window);
    if (!rec) return 0;
    // The text is stored under mu_, and the title goes to the backend only after the lock is
    // dropped, since display() must never run with mu_ held.
    rec->text = value;
  }
  std::string utf8 = utf16_to_utf8(value);
  display([&](DisplayBackend& b) { b.set_title(window, utf8); });
  return 1;
}

LRESULT Desktop::default_set_icon(Window window, WPARAM which, LPARAM icon) {
  const Icon* previous;
  const Icon* big;
  const Icon* small;
  {
    Lock lock(mu_);
    WindowRecord* rec = find(window);
    if (!rec) return 0;
    // Any wparam other than ICON_BIG replaces the small icon; the pointer is stored as given and
    // stays the caller's.
    const Icon*& slot = which == ICON_BIG ? rec->big_icon : rec->small_icon;
    previous = slot;
    slot = reinterpret_cast<const Icon*>(icon);
    big = rec->big_icon;
    small = rec->small_icon;
  }
  display([&](DisplayBackend& b) {
    // Both icons are sent on every change, so the backend always gets the current pair, not only
    // the slot that changed.
    const std::vector<PixelView> big_sizes = big ? big->views() : std::vector<PixelView>{};
    b.set_icon_sizes(window, big_sizes, small ? small->view() : PixelView{});
  });
  // The answer is the icon that was in the slot before, or null.
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT Desktop::default_set_cursor(Window window, LPARAM hit_and_message) {
  // Only the client area takes the class cursor; other hits answer 0 and leave the shape as it is.
  if (low_word(static_cast<std::uintptr_t>(hit_and_message)) != HTCLIENT) return 0;
  CursorShape shape;
  {
    Lock lock(mu_);
    WindowRecord* rec = find(window);
    if (!rec) return 0;
    shape = rec->window_class->cursor;
  }
  // A class cursor of none leaves the shape to the window procedure and answers 0.
  if (shape == CursorShape::none) return 0;
  set_cursor(shape);
  return 1;
}

}  // namespace platform::os
