// The menu item's creation and its message table.
#include "directui/controls/menu_item.h"

#include <string>

#include "directui/controls/mnemonic.h"
#include "directui/controls/string_format.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/element/element_messages.h"
#include "platform/os/messages.h"

namespace directui {

namespace os = platform::os;
namespace gfx = platform::gfx;

MenuItem::~MenuItem() = default;

Element* MenuItem::Create(const HostWindow& parent, int x, int y, int width, int height,
                          const MenuItemRecord& item, std::optional<int> visible) {
  // A second Create on an item already created answers the existing element and leaves the stored
  // item and format untouched.
  if (handle != nullptr) return handle;
  item_ = item;
  StringFormat format;
  format.Create({.flags = gfx::kStringFormatNoWrap, .language = 0, .owns = 0});
  format.Align(gfx::StringAlignment::near);
  format.Trimming(gfx::StringTrimming::ellipsis_character);
  format.HotkeyPrefix(gfx::HotkeyPrefix::show);  // mnemonics are underlined
  // From here the item owns the format; OnDestroy and a failed creation release it.
  format_ = format.TakeHandle();
  Element* created = InitElement({.parent = parent,
                                  .bounds = MakeRectF(x, y, width, height),
                                  .kind = kKindMenuItem,
                                  .visible = visible.value_or(1),
                                  .focusable = 1});
  // A failed creation drops the copy of the item and the format, so nothing is kept for an element
  // that does not exist.
  if (created == nullptr) {
    item_ = {};
    format_.reset();
  }
  return created;
}

MenuItemRecord MenuItem::Item(std::optional<MenuItemRecord> item) {
  if (item) item_ = std::move(*item);
  return item_;
}

LRESULT MenuItem::HandleMessage(Element*, std::uint32_t message, WPARAM, LPARAM) {
  if (host == nullptr) return -1;  // not created, or destroyed already
  switch (message) {
    case os::WM_CREATE:
      OnCreate();
      break;
    case os::WM_DESTROY:
      OnDestroy();
      break;
    case os::WM_TIMER:
      OnTimer();
      break;
    case EXM_MOUSEENTER:
      OnMouseEnter();
      break;
    case EXM_MOUSELEAVE:
      PaintItem(this, false);
      break;
    case EXM_CLICK:
      OnClick();
      break;
    default:
      break;
  }
  // -1 is answered for every message, handled or not.
  return -1;
}

void MenuItem::OnCreate() {
  // Registers the caption's mnemonic with the menu window, keyed by this element's handle, before
  // the first paint shows the item normal.
  host_window.desktop->send_message(host_window.window, EXM_SETHOTKEY, HandleParam(),
                                    static_cast<LPARAM>(MnemonicOf(item_.text)));
  PaintItem(this, false);
}

void MenuItem::OnDestroy() {
  item_ = {};
  format_.reset();
}

void MenuItem::OnTimer() {
  // The rest timer fires only once: it is killed first, and UpdateSubmenu without forcing may
  // start the shorter kSubmenuReopenMs timer again when it closes a submenu.
  host_window.desktop->kill_timer(host_window.window, HandleParam());
  UpdateSubmenu(false);
}

void MenuItem::OnMouseEnter() {
  // The item whose submenu is open lets go of the focus and paints itself normal again.
  if (Element* lit = host->focused_element) {
    // The focus is cleared before the leave message so that the old item's PaintItem no longer
    // sees it as focused and paints it unlit.
    host->focused_element = nullptr;
    DispatchElementMessage(lit, EXM_MOUSELEAVE, 0, 0);
  }
  PaintItem(this, true);
  // Resting kSubmenuRestMs on the item brings WM_TIMER, which lets UpdateSubmenu open this item's
  // submenu or close another one.
  SetElementTimer(host_window, this, kSubmenuRestMs);
}

void MenuItem::OnClick() {
  switch (item_.kind) {
    case kMenuSubmenu:
      // Marking this item hovered is what lets UpdateSubmenu open its submenu when none is open.
      host->hovered_element = this;
      UpdateSubmenu(true);
      break;
    case kMenuCommand:
      Choose();
      break;
    // Separators and any other kind ignore a click.
    default:
      break;
  }
}

}  // namespace directui
