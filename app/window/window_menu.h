#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "directui/core/base/call_routine.h"

namespace app {

// Menu icons 1 to 5: always on top, the two chat services, the web site, and "取消置顶".
std::span<const std::uint8_t> MenuIcon(int number);

// Refills WindowMenu: the given first item, then (once offered) "继续查询" and "重查失败行",
// then "联系QQ", "联系旺旺", "打开官网" and "查询设置…", with a separator between each two.
void RebuildWindowMenu(std::string_view text, std::span<const std::uint8_t> icon,
                       directui::Routine handler);

// Adds the run items to the menu, or takes them away, keeping its first item.
void OfferRunMenuItems(bool offered);

// "窗口置顶": MainWindow stays above other windows; the menu's first item becomes "取消置顶".
void OnTopMostItem();
// "取消置顶": MainWindow is a normal window again, and the menu as it was at start-up.
void OnNotTopMostItem();

// MainHost's click routine: the caption's settings button opens WindowMenu at the cursor; every
// other click is left to the element's own handler.
void OnElementClick(directui::RoutineArg window, directui::RoutineArg element,
                    directui::RoutineArg wparam, directui::RoutineArg lparam,
                    directui::RoutineArg kind);

}  // namespace app
