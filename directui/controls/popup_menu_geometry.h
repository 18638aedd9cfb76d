#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "directui/controls/menu_item_record.h"
#include "directui/core/base/rect_f.h"
#include "directui/core/host/work_area.h"
#include "platform/gfx/geometry.h"
#include "platform/os/geometry.h"

namespace directui {

// Where everything of a popup menu goes, in pixels. Painting, layout and the placement on the
// screen all ask these functions.

inline constexpr int kMenuItemHeight = 22;
inline constexpr int kMenuSeparatorHeight = 3;
inline constexpr int kMenuFirstItemTop = 8;
inline constexpr int kMenuMinimumWidth = 50;
inline constexpr int kMenuTextAllowance = 50;     // added to each measured text width
inline constexpr int kMenuSubmenuAllowance = 15;  // added once when a submenu item is measured
inline constexpr int kMenuIconSize = 20;

struct MenuSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const MenuSize&, const MenuSize&) = default;
};

// Whether the item takes part in measuring and layout at all.
bool IsMenuItemShown(const MenuItemRecord& item);

// The window size: a fixed width of 1 to 49 is raised to 50; a width of 0 (or less) is the
// largest measured text width + 50, plus 15 when a submenu item was measured. The height is 16
// + 22 per item + 3 per separator. `text_width` measures an item's text as stored.
MenuSize MeasureMenu(std::span<const MenuItemRecord> items, int fixed_width,
                     const std::function<int(std::u16string_view)>& text_width);

// The bounds of each shown item in the menu window, in list order, from y 8 down; an item that
// is not shown gets an empty rectangle.
std::vector<RectF> LayoutMenuItems(std::span<const MenuItemRecord> items, int menu_width);

// Where a top-level menu opens. A point given is used as it is; at the cursor the menu turns to
// the cursor's left where it would pass the work area's right side, and upwards where it would
// pass the bottom.
platform::os::Point PlaceTopLevelMenu(platform::os::Point at, bool at_cursor, MenuSize menu,
                                      const WorkArea& work);

struct SubmenuPlacement {
  platform::os::Point origin{};
  bool opens_left = false;
  friend bool operator==(const SubmenuPlacement&, const SubmenuPlacement&) = default;
};

// Where a submenu opens: overlapping the parent window's right edge by 10, its first item
// level with the parent's item; on the parent's left where the right would pass the work area,
// and ending 7 below the item's bottom where it would pass the bottom.
SubmenuPlacement PlaceSubmenu(const platform::os::Rect& parent_window, const RectF& item_bounds,
                              MenuSize menu, const WorkArea& work);

// Painting, in the menu window.
RectF MenuPanelRect(MenuSize menu);   // the white panel and its shadow rings
RectF MenuAccentRect(MenuSize menu);  // the coloured strip behind the icons

// Painting, in item coordinates.
RectF MenuItemIconBox();
RectF MenuItemHighlightRect(float width, float height);
RectF MenuItemTextRect(float width, float height, bool submenu, float font_height);
// Tip, then the two corners of the base.
std::array<platform::gfx::PointF, 3> SubmenuArrow(float width, float height);

}  // namespace directui
