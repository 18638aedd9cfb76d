/*
 * Imports a keyword file into the keyword list. The click handler asks for a file through a modal
 * dialog and passes the chosen path to ImportKeywordFile. That function disables the import
 * button, pumps messages briefly so the change paints, replaces every row with the file's keywords
 * and enables the button again. Each step uses the shared ProgramDesktop, KeywordList and
 * ImportButton, and does nothing while any of them is unset.
 */
#include "app/keywords/import_action.h"

#include <optional>
#include <string>
#include <vector>

#include "app/window/file_choices.h"
#include "app/startup/globals.h"
#include "app/keywords/keyword_file.h"
#include "app/window/keyword_list_columns.h"
#include "directui/core/element/element_switches.h"
#include "platform/shell/child_wait.h"
#include "web/pump_wait.h"

namespace app {
namespace {

// Long enough for the disabled button to reach the screen before the list work holds the thread.
constexpr int kRepaintPauseMs = 10;

std::vector<std::string> KeywordsOfFile(const std::string& path) {
  const KeywordFileText file = ReadKeywordFileText(path);
  // A refused or unreadable file gives no keywords, so importing it only empties the list.
  if (file.status != KeywordFileStatus::read) return {};
  return KeywordsOfText(file.text);
}

void AppendKeywordRows(directui::Ex_ListView& list, const std::vector<std::string>& keywords) {
  int line = 0;
  for (const std::string& keyword : keywords) {
    const int row = list.InsertRow();
    // IDs follow the keywords' order from 1: three keywords get 1, 2 and 3.
    list.SetCellText(row, kIdColumn, std::to_string(++line));
    list.SetCellText(row, kKeywordColumn, keyword);
  }
}

bool ProgramReady() {
  return ProgramDesktop != nullptr && KeywordList != nullptr && ImportButton != nullptr;
}

}  // namespace

void OnImportClick() {
  if (!ProgramReady()) return;
  const std::optional<std::string> chosen =
      ChooseKeywordFile(platform::shell::ModalMessageWait(*ProgramDesktop));
  if (!chosen) return;
  ImportKeywordFile(*chosen);
}

void ImportKeywordFile(const std::string& path) {
  if (!ProgramReady()) return;
  ImportButton->SetDisabled(directui::kDisabled);
  web::PumpWait(*ProgramDesktop, kRepaintPauseMs);
  KeywordList->Clear();
  AppendKeywordRows(*KeywordList, KeywordsOfFile(path));
  ImportButton->SetDisabled(directui::kEnabled);
}

}  // namespace app
