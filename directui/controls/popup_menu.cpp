// The item list and the two ways of opening it.
#include "directui/controls/popup_menu.h"

#include <mutex>
#include <unordered_set>

#include "directui/controls/popup_menu_open.h"
#include "directui/core/base/ansi_text.h"

namespace directui {

namespace {

// The menus that exist, by address: a submenu item's handle is checked here before use.
struct LiveMenus {
  // mu guards addresses; the constructor, the destructor and IsLivePopupMenu all lock it.
  std::mutex mu;
  std::unordered_set<std::uintptr_t> addresses;
};

LiveMenus& Live() {
  // A function-local static is built on first use, so it exists before any menu registers itself.
  static LiveMenus live;
  return live;
}

std::uintptr_t AddressOf(const PopupMenu* menu) {
  // Only the pointer value is the key; nothing is dereferenced, so a handle to a destroyed menu
  // can still be checked.
  return reinterpret_cast<std::uintptr_t>(menu);
}

}  // namespace

bool IsLivePopupMenu(const PopupMenu* menu) {
  LiveMenus& live = Live();
  std::lock_guard lock(live.mu);
  // Null is never live.
  return menu != nullptr && live.addresses.contains(AddressOf(menu));
}

PopupMenu::PopupMenu() {
  LiveMenus& live = Live();
  std::lock_guard lock(live.mu);
  // The address counts as live from construction until the destructor erases it.
  live.addresses.insert(AddressOf(this));
}

PopupMenu::~PopupMenu() {
  LiveMenus& live = Live();
  std::lock_guard lock(live.mu);
  live.addresses.erase(AddressOf(this));
}

void PopupMenu::PopupSubmenu(const HostWindow& parent_menu) {
  // A parent window that tests false opens nothing.
  if (!parent_menu) return;
  // The submenu takes this menu's width, items, routines and accent as they are at the time of the
  // call.
  OpenMenu({.desktop = parent_menu.desktop,
            .window = parent_menu.window,
            .width = width_,
            .items = items_,
            .top_level = false,
            .popup_routine = popup_routine_,
            .background_painter = background_painter_,
            .accent_colour = accent_colour_});
}

void PopupMenu::Popup(platform::os::Desktop& desktop, platform::os::Window owner,
                      std::optional<int> x, std::optional<int> y) {
  // Missing coordinates become 0, which the header describes as opening at the cursor.
  OpenMenu({.desktop = &desktop,
            .window = owner,
            .x = x.value_or(0),
            .y = y.value_or(0),
            .width = width_,
            .items = items_,
            .top_level = true,
            .popup_routine = popup_routine_,
            .background_painter = background_painter_,
            .accent_colour = accent_colour_});
}

int PopupMenu::AddItem(std::string_view text, std::span<const std::uint8_t> icon,
                       const MenuItemOptions& options) {
  // Text is converted to UTF-16 once, and the icon bytes are copied, so the caller's buffers may
  // go away; unset options take the command kind, kMenuTextColour and colours of 0.
  items_.push_back({.text = AnsiToWide(text),
                    .icon = {icon.begin(), icon.end()},
                    .icon_at_two = {options.icon_at_two.begin(), options.icon_at_two.end()},
                    .state = options.state.value_or(0),
                    .kind = options.kind.value_or(kMenuCommand),
                    .command_flag = options.command_flag.value_or(0),
                    .action = options.action,
                    .text_colour = options.text_colour.value_or(kMenuTextColour),
                    .text_effect = options.text_effect.value_or(0),
                    .glow_colour = options.glow_colour.value_or(0),
                    .accent_colour = options.accent_colour.value_or(0)});
  // The count is also the new item's number: the third AddItem answers 3.
  return static_cast<int>(items_.size());
}

MenuItemRecord* PopupMenu::Find(int item) {
  // Item n sits at index n - 1.
  return IsValidItem(item) != 0 ? &items_[static_cast<std::size_t>(item - 1)] : nullptr;
}

int PopupMenu::DeleteItem(int item) {
  if (IsValidItem(item) == 0) return 0;
  // Later items move down one number: deleting item 2 of 4 makes the old item 3 item 2.
  items_.erase(items_.begin() + (item - 1));
  return 1;
}

void PopupMenu::ClearItems() {
  items_.clear();
}

int PopupMenu::ItemState(int item, std::optional<int> state) {
  MenuItemRecord* found = Find(item);
  if (found == nullptr) return 0;
  if (state) found->state = *state;
  return found->state;
}

std::string PopupMenu::ItemText(int item, std::optional<std::string_view> text) {
  MenuItemRecord* found = Find(item);
  if (found == nullptr) return {};
  // Stored as UTF-16 and converted back on every read; ItemTextRaw skips both conversions.
  if (text) found->text = AnsiToWide(*text);
  return WideToAnsi(found->text);
}

std::u16string PopupMenu::ItemTextRaw(int item, std::optional<std::u16string_view> text) {
  MenuItemRecord* found = Find(item);
  if (found == nullptr) return {};
  if (text) found->text = std::u16string(*text);
  return found->text;
}

std::vector<std::uint8_t> PopupMenu::ItemIcon(int item,
                                              std::optional<std::span<const std::uint8_t>> icon) {
  MenuItemRecord* found = Find(item);
  if (found == nullptr) return {};
  if (icon) {
    found->icon.assign(icon->begin(), icon->end());
    // Drawn from other bytes, it no longer matches a new icon.
    found->icon_at_two.clear();
  }
  return found->icon;
}

void PopupMenu::SetAccentColour(Argb colour) {
  accent_colour_ = colour;
  // A colour of 0 is stored but not handed out; items with an accent of their own keep it.
  if (colour == 0) return;
  for (MenuItemRecord& item : items_) {
    if (item.accent_colour == 0) item.accent_colour = colour;
  }
}

int PopupMenu::IsValidItem(int item) const {
  // The valid range is 1 to the count, so an empty list has none.
  return item >= 1 && static_cast<std::size_t>(item) <= items_.size() ? 1 : 0;
}

void PopupMenu::SetMenuWidth(int width) {
  width_ = width;
}

PopupMenu* PopupMenu::GetSelf() {
  return this;
}

Routine PopupMenu::SetPopupHandler(Routine routine) {
  // Answers the stored member, since the argument has been moved from.
  popup_routine_ = std::move(routine);
  return popup_routine_;
}

Routine PopupMenu::SetBackgroundPainter(Routine routine) {
  background_painter_ = std::move(routine);
  return background_painter_;
}

}  // namespace directui
