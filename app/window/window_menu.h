#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "directui/core/base/call_routine.h"
#include "directui/core/host/host_notify.h"

namespace app {

// The window menu's icons.
enum class MenuIconId { top_most, contact_qq, contact_wangwang, open_site, not_top_most };
std::span<const std::uint8_t> MenuIcon(MenuIconId icon);
// The same picture drawn at 2 pixels a unit, for one of MenuIcon's spans; empty for other bytes.
std::span<const std::uint8_t> MenuIconAtTwo(std::span<const std::uint8_t> icon);

// Refills WindowMenu: the given first item, then (once offered) "继续查询" and "重查失败行",
// then (once the list holds a journalled run) "重新解析", then "联系QQ", "联系旺旺", "打开官网",
// "查询设置…" and "代理列表…", with a separator between each two.
void RebuildWindowMenu(std::string_view text, std::span<const std::uint8_t> icon,
                       directui::Routine handler);

// Which run items the menu offers: "继续查询" while rows are left to ask, "重查失败行" while
// rows failed.
struct RunMenuItems {
  bool continue_run = false;
  bool retry_failed = false;
};
// Adds the run items to the menu, or takes them away, keeping its first item.
void OfferRunMenuItems(RunMenuItems offered);
// Adds "重新解析" to the menu, or takes it away.
void OfferReparseMenuItem(bool offered);

// "窗口置顶": MainWindow stays above other windows; the menu's first item becomes "取消置顶".
void OnTopMostItem();
// "取消置顶": MainWindow is a normal window again, and the menu as it was at start-up.
void OnNotTopMostItem();

// MainHost's click routine: the caption's settings button opens WindowMenu at the cursor; every
// other click is left to the element's own handler.
void OnElementClick(const directui::ElementNotice& click);

}  // namespace app
