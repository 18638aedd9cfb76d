/*
 * Builds MainWindow's user interface when the window is created, and lays it out again when the
 * window is resized. OnMainWindowCreated runs in a fixed order. It creates QueryRuns before any
 * button can use it, deciphers BrandTitle before the title label reads it, and attaches MainHost
 * before CreateElements takes its window. It then creates the back panel, title, icon, list and
 * four buttons at the boxes from MainWindowGeometry. On a resize, OnMainWindowSized moves the same
 * elements to the new boxes and gives the change in list width to the keyword column.
 */
#include "app/window/main_window_layout.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "app/search/run_engines.h"
#include "app/settings/settings_file.h"
#include "app/startup/globals.h"
#include "app/startup/stored_texts.h"
#include "app/window/engine_columns.h"
#include "app/window/export_action.h"
#include "app/window/import_action.h"
#include "app/window/keyboard_shortcuts.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/list_copy.h"
#include "app/window/list_double_click.h"
#include "app/window/list_menu.h"
#include "app/window/main_window_geometry.h"
#include "app/window/window_memory.h"
#include "app/window/window_menu.h"
#include "directui/controls/list_view_geometry.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/drawing/colour.h"
#include "directui/core/drawing/text_effects.h"
#include "directui/core/effects/effect_numbers.h"
#include "directui/core/element/element_messages.h"
#include "directui/core/element/element_switches.h"
#include "platform/os/messages.h"
#include "resources/pictures.h"
#include "web/text_between.h"

namespace app {
namespace {

namespace os = platform::os;
using directui::WideToAnsi;

// Fixed boxes in window units for the title and icon in the caption area; they do not move on
// resize.
constexpr WindowBox kTitleBox{30, 8, 245, 20};
constexpr WindowBox kIconBox{12, 9, 20, 20};

// The selected rows' fill: a light blue (0xFF8800 with red lowest) at alpha 50.
constexpr std::uint32_t kSelectedColour = 0xFF8800;
constexpr int kSelectedAlpha = 50;

// The list's grid lines: bit 1 between rows, bit 2 between columns.
constexpr int kGridRowsAndColumns = 3;

const std::string& UiFace() {
  // The face name is converted once and reused by the list, the title and every button.
  static const std::string face = WideToAnsi(u"微软雅黑");
  return face;
}

void DecipherBranding() {
  // BrandTitle is whatever lies between "title[" and "]" in the deciphered text; the title label
  // reads it when it is created.
  BrandingText = DecipherStoredText(kStoredBrandingText);
  BrandTitle = web::TextBetween(BrandingText, "title[", "]");
}

void AttachHost() {
  const std::span<const std::uint8_t> background = resources::WindowBackground();
  // The background bytes are copied into a vector owned by the attach options.
  MainHost->Attach(
      *ProgramDesktop, MainWindow,
      {.background_image = std::vector<std::uint8_t>(background.begin(), background.end()),
       .caption_flags = kMainCaptionFlags,
       .sizable = 1,
       .caption_maximises = 1});
}

// A root element's bound routine gets (element, message, wparam, lparam); these want the point.
directui::Routine AtPoint(void (*action)(std::intptr_t point)) {
  // The first three arguments are dropped and only lparam, the point, is passed on.
  return [action](directui::RoutineArg, directui::RoutineArg, directui::RoutineArg,
                  directui::RoutineArg point) { action(point); };
}

void CreateList(const directui::HostWindow& window, WindowBox box) {
  KeywordList->Create(window, box.x, box.y, box.width, box.height,
                      {.style = directui::list_geometry::kStyleReport,
                       .grid_lines = kGridRowsAndColumns,
                       .single_selection = 0,
                       .selected_background = directui::MakeArgb(kSelectedColour, kSelectedAlpha),
                       .font_face = UiFace()});
  // Widths for one engine; the count columns of the engines the settings choose, and all the
  // widths, follow. A run sets the count columns again as it starts.
  const KeywordListWidths widths = KeywordListColumnWidths(1, ListColumnRoom(box.width));
  KeywordList->AddColumn("ID", {.width = widths.id, .alignment = 1});
  KeywordList->AddColumn(WideToAnsi(u"关键词"), {.width = widths.keyword, .alignment = 0});
  ShowChosenEngineColumns();
  // Presses on the list are the list's: its rows, its scroll bars and its header's dividers.
  // Only the caption and the bare background move the window.
  KeywordList->BindEvent(os::WM_LBUTTONDBLCLK, AtPoint(OnListDoubleClickAt));
  KeywordList->BindEvent(os::WM_RBUTTONUP, AtPoint(OpenListMenuAt));
}

void CreateButton(directui::Button& button, const directui::HostWindow& window, WindowBox box,
                  std::u16string_view caption, directui::Routine handler) {
  button.Create(window, static_cast<int>(box.x), static_cast<int>(box.y),
                static_cast<int>(box.width), static_cast<int>(box.height), WideToAnsi(caption),
                {.font_name = UiFace()});
  // The handler is moved into the binding.
  button.BindEvent(directui::EXM_CLICK, std::move(handler));
}

void ToggleMaximised() {
  // This toggles the window: a maximised window is restored, any other is maximised. The command
  // is posted, so it runs after the current handler returns.
  const os::WPARAM command =
      ProgramDesktop->is_zoomed(MainWindow) ? os::SC_RESTORE : os::SC_MAXIMIZE;
  ProgramDesktop->post_message(MainWindow, os::WM_SYSCOMMAND, command, 0);
}

void CreateElements(const directui::HostWindow& window) {
  const os::Rect outer = ProgramDesktop->window_rect(MainWindow);
  // The back panel covers the whole outer window and is hidden at the end of OnMainWindowCreated.
  BackPanel->Create(window, 0, 0, static_cast<float>(outer.width()),
                    static_cast<float>(outer.height()));
  TitleLabel->Create(window, kTitleBox.x, kTitleBox.y, kTitleBox.width, kTitleBox.height,
                     {.text = BrandTitle,
                      .font_name = UiFace(),
                      .align = platform::gfx::StringAlignment::near,
                      .text_effect = directui::kTextEffectGlow});
  // The title is the caption: a double click on it maximises the window or restores it.
  TitleLabel->BindEvent(os::WM_LBUTTONDBLCLK, [] { ToggleMaximised(); });
  IconPicture->Create(window, kIconBox.x, kIconBox.y, kIconBox.width, kIconBox.height,
                      resources::ProgramIcon20(),
                      {.playing = 0, .image_at_two = resources::ProgramIcon20At2x()});
  const MainWindowBoxes boxes = MainWindowGeometry(outer.width(), outer.height());
  CreateList(window, boxes.list);
  CreateButton(*ImportButton, window, boxes.import_button, u"导入关键词", OnImportClick);
  CreateButton(*StartButton, window, boxes.start_button, u"开始查询",
               [] { OnStartClick(*QueryRuns); });
  CreateButton(*StopButton, window, boxes.stop_button, u"停止查询",
               [] { OnStopClick(*QueryRuns); });
  CreateButton(*ExportButton, window, boxes.export_button, u"导出EXCEL", OnExportClick);
}

void MoveTo(directui::Element& element, WindowBox box) {
  element.Move({.x = box.x, .y = box.y, .width = box.width, .height = box.height});
}

// The window took a new size: the list follows it, the keyword column taking or giving up the
// width the list gained or lost, and the buttons keep to the bottom.
void OnMainWindowSized(int width, int height) {
  // Only sizes taken while the window is not maximised are noted, so a maximised size is never
  // remembered.
  if (!ProgramDesktop->is_zoomed(MainWindow)) NoteWindowSize(width, height);
  if (!KeywordList) return;
  const MainWindowBoxes boxes = MainWindowGeometry(width, height);
  // The room is measured from the list's width before it moves, so the difference below is what
  // the resize changed.
  const int room_before = ListColumnRoom(KeywordList->bounds.width);
  BackPanel->Move({.width = static_cast<float>(width), .height = static_cast<float>(height)});
  MoveTo(*KeywordList, boxes.list);
  MoveTo(*ImportButton, boxes.import_button);
  MoveTo(*StartButton, boxes.start_button);
  MoveTo(*StopButton, boxes.stop_button);
  MoveTo(*ExportButton, boxes.export_button);
  // If the list's room grows from 300 to 350, the keyword column gains 50. When the list shrinks,
  // the column never drops below kNarrowestColumn.
  const int gained = ListColumnRoom(boxes.list.width) - room_before;
  if (gained != 0) {
    KeywordList->SetColumnWidth(
        kKeywordColumn,
        std::max(kNarrowestColumn, KeywordList->GetColumnWidth(kKeywordColumn) + gained));
  }
}

}  // namespace

void OnMainWindowCreated() {
  // Without a desktop or a host, nothing is built.
  if (ProgramDesktop == nullptr || !MainHost) return;
  QueryRuns = std::make_unique<QueryRunController>(*ProgramDesktop, KeywordAccess);
  DecipherBranding();
  AttachHost();
  MainHost->Show(directui::kEffectWipeTop);
  MainHost->SetCloseEffect(directui::kEffectZoom);
  MainHost->SetClickHandler(directui::ElementNoticeRoutine(OnElementClick));
  const directui::HostWindow window = MainHost->window;
  CreateElements(window);
  const os::Rect outer = ProgramDesktop->window_rect(MainWindow);
  // The size at creation is noted even if no resize ever follows.
  NoteWindowSize(outer.width(), outer.height());
  // Remembered column widths can only be applied after CreateList has added the columns.
  ApplyRememberedColumnWidths(RememberedWindowSettings());
  MainHost->SetSizeHandler([](directui::RoutineArg, directui::RoutineArg width,
                              directui::RoutineArg height, directui::RoutineArg) {
    OnMainWindowSized(static_cast<int>(width), static_cast<int>(height));
  });
  BindKeyboardShortcuts();
  RebuildWindowMenu(WideToAnsi(u"窗口置顶"), MenuIcon(MenuIconId::top_most), OnTopMostItem);
  // The back panel is hidden only after every element has been created on top of it.
  BackPanel->SetVisible(directui::kHidden);
}

}  // namespace app
