// Opening a menu window: size, place, create, show, and the loop that lasts while it is open.
#include "directui/controls/popup_menu_open.h"

#include <cmath>
#include <memory>

#include "directui/controls/menu_item.h"
#include "directui/controls/popup_menu_background.h"
#include "directui/controls/popup_menu_filter.h"
#include "directui/controls/popup_menu_geometry.h"
#include "directui/controls/popup_menu_pointer.h"
#include "directui/controls/popup_menu_properties.h"
#include "directui/core/base/framework_globals.h"
#include "directui/core/drawing/text_measure.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/host/host.h"
#include "directui/core/host/popup_window.h"
#include "directui/core/host/window_host_lookup.h"
#include "directui/core/host/work_area.h"
#include "platform/os/messages.h"
#include "platform/os/window_styles.h"

namespace directui {

namespace os = platform::os;
namespace gfx = platform::gfx;

namespace {

constexpr int kMenuWindowAlpha = 240;
constexpr int kMenuFrameStyle = 1;
// A submenu slides in over 100 ms; a top-level menu shows without a wipe.
constexpr int kSubmenuWipeMs = 100;
// kWipeFromLeft or kWipeFromRight is chosen by opens_left, both for showing and for the close
// effect.
constexpr int kWipeFromLeft = 3;
constexpr int kWipeFromRight = 4;
// Style bits a menu window must not keep: the system menu and control-specific bits.
constexpr std::uint32_t kStrippedStyles = 0x000804B0;

// Where and how the menu window opens.
struct MenuPlacement {
  os::Point origin{};
  bool opens_left = false;
};

// A top-level menu never opens left. A submenu is placed from its parent window's screen rectangle
// and the bounds of the item that opened it.
MenuPlacement PlaceMenu(os::Desktop& desktop, const OpenMenuArgs& args, MenuSize size,
                        const RectF& opener_bounds) {
  const WorkArea work = GetWorkArea(desktop);
  if (args.top_level) {
    // Only the cursor case lets PlaceTopLevelMenu turn the menu; a point that is given is used
    // unchanged.
    const bool at_cursor = args.x == 0 && args.y == 0;
    const os::Point at = at_cursor ? desktop.cursor_pos() : os::Point{args.x, args.y};
    return {PlaceTopLevelMenu(at, at_cursor, size, work), false};
  }
  const SubmenuPlacement place =
      PlaceSubmenu(desktop.window_rect(args.window), opener_bounds, size, work);
  return {place.origin, place.opens_left};
}

// Links the new window into its menu tree. Every menu gets flag 1. A top-level menu names itself
// as the tree's top. A submenu copies its parent's top, and the parent records it as its open
// submenu, so MenuTreeTop finds the same window from anywhere in the tree.
void SetMenuProperties(os::Desktop& desktop, os::Window menu, const OpenMenuArgs& args) {
  desktop.set_prop(menu, kMenuFlagsProperty, kMenuWindowFlag);
  if (args.top_level) {
    desktop.set_prop(menu, kMenuTopProperty, os::window_to_param(menu));
    if (args.window) {
      // The owner's element that opened the menu takes the focus.
      Element* opener = ElementUnderPointer(desktop, args.window);
      const auto opener_param = reinterpret_cast<os::LPARAM>(opener);
      desktop.set_prop(menu, kMenuOwnerElementProperty, opener_param);
      // The same pointer value, which may be null, is both stored on the menu and sent to the
      // owner as EXM_SETFOCUS's lparam.
      desktop.send_message(args.window, EXM_SETFOCUS, 0, opener_param);
    }
  } else {
    desktop.set_prop(menu, kMenuTopProperty, desktop.get_prop(args.window, kMenuTopProperty));
    desktop.set_prop(args.window, kMenuSubmenuProperty, os::window_to_param(menu));
  }
  desktop.set_prop(menu, kMenuAccentProperty, static_cast<std::intptr_t>(args.accent_colour));
}

// Both lambdas capture the desktop by reference. OpenMenu resets the host before it returns, so
// they are not called after that.
void AttachMenuHost(os::Desktop& desktop, os::Window menu, Host& host, const OpenMenuArgs& args) {
  if (args.background_painter) {
    host.SetPaintHandler(args.background_painter);
  } else {
    host.SetPaintHandler(
        [&desktop](RoutineArg window, RoutineArg graphics, RoutineArg width, RoutineArg height) {
          PaintMenuBackground(desktop, os::window_from_param(window),
                              *reinterpret_cast<gfx::Graphics*>(graphics), static_cast<int>(width),
                              static_cast<int>(height));
        });
  }
  host.Attach(desktop, menu,
              {.background_colour = ColourRefOf(args.accent_colour),
               .caption_flags = 0,
               .window_alpha = kMenuWindowAlpha,
               .frame_style = kMenuFrameStyle,
               .reserved_position = 0,
               .sizable = 0,
               .drag_move = 0});
  host.SetMessageFilter(
      [&desktop](RoutineArg window, RoutineArg message, RoutineArg wparam, RoutineArg lparam) {
        return PopupWindowFilter(desktop, os::window_from_param(window),
                                 static_cast<std::uint32_t>(message),
                                 static_cast<os::WPARAM>(wparam), lparam);
      });
  const std::uint32_t style = desktop.style(menu);
  // The style is written back only when one of the stripped bits is actually set.
  if ((style & kStrippedStyles) != 0) desktop.set_style(menu, style & ~kStrippedStyles);
}

// Items that are not shown get no element, so created[i] need not match items[i]. The float bounds
// are truncated to whole pixels.
std::vector<std::unique_ptr<MenuItem>> CreateItems(const HostWindow& menu,
                                                   const std::vector<MenuItemRecord>& items,
                                                   int width) {
  std::vector<std::unique_ptr<MenuItem>> created;
  const std::vector<RectF> bounds = LayoutMenuItems(items, width);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!IsMenuItemShown(items[i])) continue;
    auto element = std::make_unique<MenuItem>();
    const RectF& b = bounds[i];
    element->Create(menu, static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
                    static_cast<int>(b.height), items[i]);
    // A disabled item is still created and laid out, and is then marked disabled.
    if (items[i].state == kMenuItemDisabled) element->SetDisabled(1);
    created.push_back(std::move(element));
  }
  return created;
}

// Handles the thread's messages while the menu window exists; false when a quit message came.
bool RunMenuLoop(os::Desktop& desktop, os::Window menu) {
  os::Message message;
  // The loop ends only once something destroys the menu window; each message on the thread, for
  // any window, goes through here meanwhile.
  while (desktop.is_window(menu)) {
    // get_message returns false on a quit message; the window still exists at that point.
    if (!desktop.get_message(message)) return false;
    desktop.translate_message(message);
    desktop.dispatch_message(message);
  }
  return true;
}

}  // namespace

int MenuTextWidth(std::u16string_view text) {
  if (!DefaultFont || text.empty()) return 0;
  gfx::Bitmap scratch = gfx::Bitmap::create(1, 1);
  const gfx::Graphics graphics(scratch);
  gfx::StringFormat format;
  format.flags = gfx::kStringFormatNoWrap;
  format.hotkey_prefix = gfx::HotkeyPrefix::none;  // the "&" is measured too
  const std::optional<MeasuredRange> measured = MeasureTextRange(
      graphics, text, &*DefaultFont, format, 0, static_cast<int>(text.size()), RectF{});
  return measured ? static_cast<int>(std::ceil(measured->bounds.width)) : 0;
}

void OpenMenu(OpenMenuArgs args) {
  if (args.desktop == nullptr) return;
  os::Desktop& desktop = *args.desktop;
  RectF opener_bounds{};
  if (!args.top_level) {
    // A submenu belongs to the parent's current item.
    const Host* parent = GetWindowHostObject<Host>(desktop, args.window);
    // Without a parent host or a focused item there are no opener bounds, so nothing opens.
    if (parent == nullptr || parent->focused_element == nullptr) return;
    opener_bounds = parent->focused_element->bounds;
  }
  const MenuSize size = MeasureMenu(args.items, args.width, MenuTextWidth);
  const MenuPlacement place = PlaceMenu(desktop, args, size, opener_bounds);
  const os::Window menu =
      CreatePopupWindow(desktop, {.parent = args.window,
                                  .title = "shoulu-menu",
                                  .x = place.origin.x,
                                  .y = place.origin.y,
                                  .width = size.width,
                                  .height = size.height,
                                  .style = os::WS_POPUP,
                                  .ex_style = os::WS_EX_TOPMOST | os::WS_EX_TOOLWINDOW});
  // If creation fails, no properties, host or items are made.
  if (!menu) return;
  SetMenuProperties(desktop, menu, args);

  auto host = std::make_unique<Host>();
  AttachMenuHost(desktop, menu, *host, args);
  // The close wipe uses the same direction as the opening wipe.
  if (!args.top_level) host->SetCloseEffect(place.opens_left ? kWipeFromLeft : kWipeFromRight);
  std::vector<std::unique_ptr<MenuItem>> items = CreateItems(host->window, args.items, size.width);

  // The routine gets the menu window and 1 for a top-level menu or 0 for a submenu, before the
  // window is shown.
  CallRoutine(args.popup_routine, os::window_to_param(menu), args.top_level ? 1 : 0);
  if (args.top_level) {
    host->Show();
  } else {
    host->Show(place.opens_left ? kWipeFromLeft : kWipeFromRight, kSubmenuWipeMs);
  }
  // Makes the menu the foreground window so the owner's window stops being active.
  desktop.set_foreground_window(menu);

  // A quit ends the loop with the window still there; it must not outlive its host.
  if (!RunMenuLoop(desktop, menu)) desktop.destroy_window(menu);
  // The item elements are released before the host they were created in.
  items.clear();
  host.reset();
}

}  // namespace directui
