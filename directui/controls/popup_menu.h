#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "directui/controls/menu_item_record.h"
#include "directui/core/base/call_routine.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/host/host_window.h"
#include "platform/os/desktop.h"

namespace directui {

// The framework's context menu: a plain object holding a list of items that, when asked, opens
// them in a top-most popup window of its own and runs a nested message loop until that window
// has gone. Submenus cascade beside their items with windows and loops of their own.
//
// Item numbers start at 1; a number outside the list makes an item operation do nothing and
// answer 0, the empty text or no bytes. The list may change at any time, also from an item's
// own action: an open menu works on copies of the items.
//
// Everything runs on the thread that owns the owner window.
class PopupMenu {
 public:
  PopupMenu();
  virtual ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // Opens the menu as the submenu of the parent menu window's current item; returns once it
  // has closed. Nothing opens when the parent menu has no current item.
  virtual void PopupSubmenu(const HostWindow& parent_menu);
  // Opens the menu for the owner window (none: a menu of its own) at the screen point, or at
  // the cursor when both coordinates are 0 or not given; returns once it has closed.
  virtual void Popup(platform::os::Desktop& desktop, platform::os::Window owner,
                     std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt);
  // Appends an item; the text is program text (code page 936). Answers the item count.
  virtual int AddItem(std::string_view text, std::span<const std::uint8_t> icon,
                      const MenuItemOptions& options = {});
  virtual int DeleteItem(int item);
  virtual void ClearItems();
  virtual int ItemState(int item, std::optional<int> state = std::nullopt);
  virtual std::string ItemText(int item, std::optional<std::string_view> text = std::nullopt);
  // The text as stored, UTF-16.
  virtual std::u16string ItemTextRaw(int item,
                                     std::optional<std::u16string_view> text = std::nullopt);
  virtual std::vector<std::uint8_t> ItemIcon(
      int item, std::optional<std::span<const std::uint8_t>> icon = std::nullopt);
  // Stores the colour and, unless it is 0, gives it to every item that has no accent colour.
  virtual void SetAccentColour(Argb colour);
  virtual int IsValidItem(int item) const;
  // 0 computes the width from the texts; 1 to 49 become 50.
  virtual void SetMenuWidth(int width);
  virtual PopupMenu* GetSelf();
  // Called with (menu window, 1 for a top-level menu or 0 for a submenu) once the window and
  // its items exist, before it shows. Answers the routine now stored.
  virtual Routine SetPopupHandler(Routine routine);
  // Called with (window, graphics, width, height) as the menu window's paint handler in place
  // of PaintMenuBackground. Answers the routine now stored.
  virtual Routine SetBackgroundPainter(Routine routine);

  const std::vector<MenuItemRecord>& items() const { return items_; }

 private:
  MenuItemRecord* Find(int item);

  std::vector<MenuItemRecord> items_;
  int width_ = 0;
  Routine popup_routine_{};
  Routine background_painter_{};
  Argb accent_colour_ = 0;
};

// Whether the handle names a popup menu that still exists, so a submenu item never opens one
// that is gone.
bool IsLivePopupMenu(const PopupMenu* menu);

}  // namespace directui
