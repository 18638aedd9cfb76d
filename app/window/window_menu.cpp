/*
 * Builds the window menu and rebuilds it whenever its items change. Each RebuildWindowMenu stores
 * its first item, so OfferRunMenuItems and OfferReparseMenuItem can refill the menu with the same
 * first item and their new flags, while the top-most items swap that first item. The menu's width
 * is the widest item of the latest build. A click on the caption's settings button pops the menu
 * up.
 */
#include "app/window/window_menu.h"

#include <algorithm>

#include "app/startup/globals.h"
#include "app/window/contact_actions.h"
#include "app/window/menu_width.h"
#include "app/window/run_journal.h"
#include "app/window/settings_form.h"
#include "directui/controls/caption_buttons.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/element/element_kinds.h"
#include "directui/core/host/caption_flags.h"
#include "platform/os/window_placement.h"
#include "resources/pictures.h"

namespace app {
namespace {

namespace os = platform::os;
using directui::WideToAnsi;

// The widest item's width so far, as the menu is built.
int menu_width = 0;

// menu_width keeps the widest text measured since the last rebuild reset it.
void AddCommand(std::string_view text, std::span<const std::uint8_t> icon,
                directui::Routine handler) {
  menu_width = std::max(menu_width, MenuWidthFor(text));
  WindowMenu->AddItem(
      text, icon,
      {.command_flag = 0, .action = std::move(handler), .icon_at_two = MenuIconAtTwo(icon)});
}

void AddSeparator() {
  WindowMenu->AddItem("", {}, {.kind = directui::kMenuSeparator});
}

// The menu's first item as last built, so the run items can come and go under it.
struct FirstItem {
  std::string text;
  std::span<const std::uint8_t> icon;
  directui::Routine handler;
};
FirstItem& MenuFirstItem() {
  static FirstItem first;
  return first;
}
// These flags outlive each rebuild, so toggling top-most keeps the run and reparse items that were
// on offer.
RunMenuItems run_items_offered{};
bool reparse_offered = false;

void SetTopMost(bool topmost) {
  if (ProgramDesktop == nullptr) return;
  // The flags change only the window's z-order, not its place, size or activation.
  ProgramDesktop->set_window_pos(
      MainWindow, topmost ? os::InsertAfter::topmost() : os::InsertAfter::notopmost(), {},
      os::SWP_NOMOVE | os::SWP_NOSIZE | os::SWP_NOACTIVATE);
}

}  // namespace

std::span<const std::uint8_t> MenuIcon(MenuIconId icon) {
  switch (icon) {
    case MenuIconId::top_most:
      return resources::MenuIconTopMost();
    case MenuIconId::contact_qq:
      return resources::MenuIconContactQq();
    case MenuIconId::contact_wangwang:
      return resources::MenuIconContactWw();
    case MenuIconId::open_site:
      return resources::MenuIconOpenSite();
    case MenuIconId::not_top_most:
      return resources::MenuIconNotTopMost();
  }
  // Reached only for a value outside the enum's five ids.
  return {};
}

std::span<const std::uint8_t> MenuIconAtTwo(std::span<const std::uint8_t> icon) {
  const struct {
    MenuIconId id;
    std::span<const std::uint8_t> at_two;
  } pairs[] = {
      {MenuIconId::top_most, resources::MenuIconTopMost2x()},
      {MenuIconId::contact_qq, resources::MenuIconContactQq2x()},
      {MenuIconId::contact_wangwang, resources::MenuIconContactWw2x()},
      {MenuIconId::open_site, resources::MenuIconOpenSite2x()},
      {MenuIconId::not_top_most, resources::MenuIconNotTopMost2x()},
  };
  for (const auto& pair : pairs) {
    // Icons are matched by data address, not content, so only spans returned by MenuIcon are
    // found, and an empty span never matches. For example, MenuIcon(open_site) gives
    // MenuIconOpenSite2x().
    if (!icon.empty() && icon.data() == MenuIcon(pair.id).data()) return pair.at_two;
  }
  return {};
}

void RebuildWindowMenu(std::string_view text, std::span<const std::uint8_t> icon,
                       directui::Routine handler) {
  // A copy of the handler is stored here because the parameter is moved into the first item below.
  MenuFirstItem() = {std::string(text), icon, handler};
  WindowMenu->ClearItems();
  // The width starts again so that it reflects only the items of this build.
  menu_width = 0;
  AddCommand(text, icon, std::move(handler));
  AddSeparator();
  if (run_items_offered.continue_run) {
    AddCommand(WideToAnsi(u"继续查询"), {}, OnContinueQueryItem);
    AddSeparator();
  }
  if (run_items_offered.retry_failed) {
    AddCommand(WideToAnsi(u"重查失败行"), {}, OnRetryFailedItem);
    AddSeparator();
  }
  if (reparse_offered) {
    AddCommand(WideToAnsi(u"重新解析"), {}, OnReparseItem);
    AddSeparator();
  }
  AddCommand(WideToAnsi(u"联系QQ"), MenuIcon(MenuIconId::contact_qq), OnContactQqItem);
  AddSeparator();
  AddCommand(WideToAnsi(u"联系旺旺"), MenuIcon(MenuIconId::contact_wangwang), OnContactWwItem);
  AddSeparator();
  AddCommand(WideToAnsi(u"打开官网"), MenuIcon(MenuIconId::open_site), OnOpenSiteItem);
  AddSeparator();
  AddCommand(WideToAnsi(u"查询设置…"), {}, OnQuerySettingsItem);
  AddSeparator();
  AddCommand(WideToAnsi(u"代理列表…"), {}, OnProxyListItem);
  // The width is set once, after every item has been measured.
  WindowMenu->SetMenuWidth(menu_width);
}

void OfferRunMenuItems(RunMenuItems offered) {
  run_items_offered = offered;
  // Before the menu exists, only the flag is kept, and the next RebuildWindowMenu picks it up.
  if (!WindowMenu) return;
  // The copy matters: RebuildWindowMenu reassigns MenuFirstItem() while `text` still views the
  // stored string. Passing the stored item itself would leave `text` pointing at replaced memory.
  const FirstItem first = MenuFirstItem();
  RebuildWindowMenu(first.text, first.icon, first.handler);
}

void OfferReparseMenuItem(bool offered) {
  reparse_offered = offered;
  if (!WindowMenu) return;
  const FirstItem first = MenuFirstItem();
  RebuildWindowMenu(first.text, first.icon, first.handler);
}

void OnTopMostItem() {
  SetTopMost(true);
  // The first item turns into its opposite, so the menu always offers the toggle that undoes the
  // current state.
  RebuildWindowMenu(WideToAnsi(u"取消置顶"), MenuIcon(MenuIconId::not_top_most), OnNotTopMostItem);
}

void OnNotTopMostItem() {
  SetTopMost(false);
  RebuildWindowMenu(WideToAnsi(u"窗口置顶"), MenuIcon(MenuIconId::top_most), OnTopMostItem);
}

void OnElementClick(const directui::ElementNotice& click) {
  if (click.kind != directui::kKindCaptionButtons || ProgramDesktop == nullptr) return;
  const auto* button = dynamic_cast<const directui::CaptionButtons*>(click.element);
  // Only the settings button opens the menu; any other caption button is ignored here.
  if (button == nullptr || button->GetButtonCode() != directui::CF_SETTINGS) return;
  WindowMenu->Popup(*ProgramDesktop, MainWindow);
}

}  // namespace app
