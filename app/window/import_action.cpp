#include "app/window/import_action.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/keywords/keyword_file.h"
#include "app/query/query_run_window.h"
#include "app/search/list_mode.h"
#include "app/settings/settings_file.h"
#include "app/startup/globals.h"
#include "app/window/file_choices.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/run_journal.h"
#include "directui/core/element/element_switches.h"
#include "platform/shell/child_wait.h"
#include "web/pump_wait.h"

namespace app {
namespace {

// Long enough for the disabled button to reach the screen before the list work holds the thread.
constexpr int kRepaintPauseMs = 10;

// The list's cells take copies of the keywords; the keywords themselves go on to the run's
// journal afterwards, so at no time are there more than two copies of the file's text.
void AppendKeywordRows(directui::ListView& list, const std::vector<std::string>& keywords) {
  // The row's cells are counted from 0, the list's columns from 1.
  constexpr std::size_t kIdCell = kIdColumn - 1;
  constexpr std::size_t kKeywordCell = kKeywordColumn - 1;
  std::size_t line = 0;
  list.AppendRows(keywords.size(), [&](int, std::span<directui::ListCell> cells) {
    cells[kIdCell].text = std::to_string(line + 1);
    if (cells.size() > kKeywordCell) cells[kKeywordCell].text = keywords[line];
    ++line;
  });
}

// Whether the title is to say that the list was taken for pages' addresses.
bool TakenForPages(const std::vector<std::string>& lines) {
  // A run reports the settings file's faults; the import only looks.
  const ListMode chosen = ReadQuerySettings(SettingsFilePath(), [](const std::string&) {}).mode;
  return chosen == ListMode::auto_detect && DecideListMode(chosen, lines) == ListMode::pages;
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
  // The list is refilled only from a file read whole; a refused file leaves it, and its run, as
  // they were.
  KeywordFile file = ReadKeywordFile(path);
  if (file.status == KeywordFileStatus::read) {
    KeywordList->Clear();
    AppendKeywordRows(*KeywordList, file.keywords);
    KeywordAccess.KeywordsChanged();
    const bool pages = TakenForPages(file.keywords);
    // It gives the list's run the plain title, unless a run is going on.
    RecordImportedRun(std::move(file.keywords), path);
    if (pages && !(QueryRuns && QueryRuns->Running())) {
      KeywordAccess.SetTitle(QueryTitle(std::nullopt, kPagesListTitle));
    }
  }
  ImportButton->SetDisabled(directui::kEnabled);
}

}  // namespace app
