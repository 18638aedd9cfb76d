/*
 * Computes the pixel geometry of popup menus: the window size from the item list, each item's
 * bounds, the screen position of top-level menus and submenus, and the rectangles used for
 * painting. MeasureMenu and LayoutMenuItems skip the same hidden items and add the same 22 per
 * item and 3 per separator, so a layout that starts at y 8 ends 8 above the measured height. The
 * placement functions take a measured MenuSize and the work area. No state is kept between calls.
 */
#include "directui/controls/popup_menu_geometry.h"

#include <algorithm>
#include <cmath>

namespace directui {

namespace {

constexpr int kMenuPadding = 16;  // 8 above the first item and below the last
constexpr int kItemLeft = 8;
constexpr int kSeparatorLeft = 33;
constexpr int kSeparatorInset = 40;
constexpr int kTextLeft = 30;
constexpr int kArrowAllowance = 12;
constexpr int kSubmenuOverlap = 10;
constexpr int kSubmenuRise = 7;
// How far a menu may pass the work area's right side before it turns, and how far it stays down
// when it turns upward.
constexpr int kEdgeSlack = 5;

bool IsSeparator(const MenuItemRecord& item) {
  return item.kind == kMenuSeparator;
}

}  // namespace

bool IsMenuItemShown(const MenuItemRecord& item) {
  return item.state != kMenuItemLeftOut;
}

MenuSize MeasureMenu(std::span<const MenuItemRecord> items, int fixed_width,
                     const std::function<int(std::u16string_view)>& text_width) {
  // With a fixed width the texts are never measured; for example, a fixed width of 30 gives a
  // window 50 wide.
  const bool computed = fixed_width <= 0;
  int width = computed ? 0 : std::max(fixed_width, kMenuMinimumWidth);
  int height = kMenuPadding;
  bool has_submenu = false;
  for (const MenuItemRecord& item : items) {
    if (!IsMenuItemShown(item)) continue;
    if (IsSeparator(item)) {
      height += kMenuSeparatorHeight;
      continue;
    }
    height += kMenuItemHeight;
    // With a fixed width only the height grows, and has_submenu stays false, so no submenu
    // allowance is added.
    if (!computed) continue;
    // For example, a widest text of 80 gives 130, and 145 once a submenu item was measured.
    width = std::max(width, text_width(item.text) + kMenuTextAllowance);
    has_submenu = has_submenu || item.kind == kMenuSubmenu;
  }
  if (computed && has_submenu) width += kMenuSubmenuAllowance;
  return {width, height};
}

std::vector<RectF> LayoutMenuItems(std::span<const MenuItemRecord> items, int menu_width) {
  std::vector<RectF> bounds;
  bounds.reserve(items.size());
  int y = kMenuFirstItemTop;
  for (const MenuItemRecord& item : items) {
    if (!IsMenuItemShown(item)) {
      // The empty entry keeps bounds[i] matched to items[i], which CreateItems relies on.
      bounds.push_back({});
    } else if (IsSeparator(item)) {
      // The separator's right edge is 7 from the window's right side: a width of 130 gives x 33
      // with width 90.
      bounds.push_back(
          MakeRectF(kSeparatorLeft, y, menu_width - kSeparatorInset, kMenuSeparatorHeight));
      y += kMenuSeparatorHeight;
    } else {
      bounds.push_back(MakeRectF(kItemLeft, y, menu_width - 2 * kItemLeft, kMenuItemHeight));
      y += kMenuItemHeight;
    }
  }
  return bounds;
}

platform::os::Point PlaceTopLevelMenu(platform::os::Point at, bool at_cursor, MenuSize menu,
                                      const WorkArea& work) {
  if (!at_cursor) return at;
  platform::os::Point place = at;
  // For example, with the work area at left 0 and width 1920, a menu 145 wide at x 1800 gives
  // 1940, which is past 1920, so x becomes 1655.
  if (place.x + menu.width - kEdgeSlack > work.width - work.left) place.x -= menu.width;
  // For example, with the work area at top 0 and height 1040, a menu 100 high at y 1000 reaches
  // 1100, so y becomes 905.
  if (place.y + menu.height > work.height - work.top) place.y = place.y - menu.height + kEdgeSlack;
  return place;
}

SubmenuPlacement PlaceSubmenu(const platform::os::Rect& parent_window, const RectF& item_bounds,
                              MenuSize menu, const WorkArea& work) {
  // The item's float bounds are truncated toward zero before they are added to the integer window
  // coordinates.
  const auto item_top = static_cast<int>(std::trunc(item_bounds.y));
  const auto item_bottom = static_cast<int>(std::trunc(item_bounds.y + item_bounds.height));
  SubmenuPlacement place{.origin = {parent_window.right - kSubmenuOverlap,
                                    parent_window.top + item_top - kSubmenuRise},
                         .opens_left = false};
  if (place.origin.x + menu.width - kEdgeSlack > work.width - work.left) {
    // The mirror of the right-hand case: the submenu's right edge overlaps the parent's left edge
    // by 10.
    place.origin.x = parent_window.left - menu.width + kSubmenuOverlap;
    place.opens_left = true;
  }
  if (place.origin.y + menu.height > work.height - work.top) {
    // The submenu's bottom ends 7 below the parent item's bottom.
    place.origin.y = parent_window.top + item_bottom - menu.height + kSubmenuRise;
  }
  return place;
}

RectF MenuPanelRect(MenuSize menu) {
  return MakeRectF(6, 6, menu.width - 12, menu.height - 12);
}

RectF MenuAccentRect(MenuSize menu) {
  return MakeRectF(8, 8, 24, menu.height - kMenuPadding);
}

RectF MenuItemIconBox() {
  return MakeRectF(2, 1, kMenuIconSize, kMenuIconSize);
}

RectF MenuItemHighlightRect(float width, float height) {
  return {0, 0, width - 1, height - 1};
}

RectF MenuItemTextRect(float width, float height, bool submenu, float font_height) {
  // For example, height 22 and font height 15 give 4.5, truncated to 4.
  const float drop = std::trunc((height - font_height) / 2 + 1);
  // A submenu item's text stops 12 short of the right side, which leaves room for the arrow.
  const float narrower = submenu ? kTextLeft + kArrowAllowance : kTextLeft;
  return {kTextLeft, drop, width - narrower, height - drop};
}

std::array<platform::gfx::PointF, 3> SubmenuArrow(float width, float height) {
  const float middle = height / 2;
  // A triangle pointing right, 3 wide and 7 tall, with its tip 5 in from the right side.
  return {{{width - 5, middle - 1}, {width - 8, middle - 4.5f}, {width - 8, middle + 2.5f}}};
}

}  // namespace directui
