#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "directui/controls/menu_item_record.h"
#include "directui/core/element/element.h"
#include "platform/gfx/string_format.h"

namespace directui {

inline constexpr std::uint32_t kSubmenuRestMs = 500;    // resting on an item opens its submenu
inline constexpr std::uint32_t kSubmenuReopenMs = 300;  // after another submenu was closed

// One item of an open popup menu: a command, a separator or a submenu item, painted normal or
// highlighted. It keeps its own copy of the item, so the menu's list may change meanwhile.
//
// In a menu window the host's focused element marks the submenu item whose submenu is open;
// that item stays highlighted while the pointer is inside its submenu.
class MenuItem : public Element {
 public:
  MenuItem() = default;
  ~MenuItem() override;

  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override;
  // Stores a copy of the item and creates the element (kind 20, focusable) in the menu window.
  virtual Element* Create(const HostWindow& parent, int x, int y, int width, int height,
                          const MenuItemRecord& item, std::optional<int> visible = std::nullopt);
  // Replaces the stored item when one is given; answers a copy of it.
  virtual MenuItemRecord Item(std::optional<MenuItemRecord> item = std::nullopt);
  // Opens, replaces or drops the submenu as the pointer says; `force` replaces at once instead
  // of after kSubmenuReopenMs.
  virtual void UpdateSubmenu(bool force);
  virtual void PaintItem(Element* element, bool highlighted);

  // The state PaintItem last painted: 0 normal, 1 highlighted.
  int last_painted_state() const { return last_painted_state_; }

 private:
  // The message table's rows.
  void OnCreate();
  void OnDestroy();
  void OnTimer();
  void OnMouseEnter();
  void OnClick();
  // Hides the menu, gives the owner the foreground, closes the tree and then runs the item.
  void Choose();
  void CloseSubmenu(platform::os::Window submenu, bool force);
  void OpenSubmenu();

  // Painting.
  void PaintSeparator(platform::gfx::Graphics& graphics);
  void PaintHighlight(platform::gfx::Graphics& graphics, Argb highlight);
  void PaintText(platform::gfx::Graphics& graphics, Argb colour);
  void PaintArrow(platform::gfx::Graphics& graphics, bool highlighted);
  void PaintIcon(platform::gfx::Graphics& graphics);
  Argb HighlightColour() const;

  MenuItemRecord item_{};
  int last_painted_state_ = 0;
  std::unique_ptr<platform::gfx::StringFormat> format_{};
};

}  // namespace directui
