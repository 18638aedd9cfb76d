/*
 * Sizes and rearranges the keyword list's count columns, one per engine, and keeps the engines
 * they belong to. CurrentEngines is the one store of those engines; SetEngineColumns compares old
 * and new engine names, stores the new engines, then adds missing columns, moves each engine's
 * cells and outcomes to its new column, deletes surplus columns and sets titles and widths from
 * KeywordListColumnWidths. ListEngineNames reports Baidu alone while the store is empty, matching
 * the single 收录量 column.
 */
#include "app/window/engine_columns.h"

#include <algorithm>

#include "app/query/row_outcome.h"
#include "app/search/engine_description.h"
#include "app/search/run_engines.h"
#include "app/settings/settings_file.h"
#include "app/startup/globals.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/main_window_geometry.h"
#include "directui/core/base/ansi_text.h"
#include "web/code_page_text.h"

namespace app {
namespace {

// The ID column holds row 1,000,000 whole; the keyword column has the rest.
constexpr int kSingleId = 60;
constexpr int kSingleKeyword = 165;
constexpr int kSingleCount = 120;
constexpr int kSharedId = 60;
constexpr int kNarrowestKeyword = 85;
constexpr int kWidestSharedCount = 90;
constexpr int kNarrowestCount = 50;

}  // namespace

// One engine gets fixed widths that fill the smallest room, 60 + 165 + 120 = 345. More engines
// split what is left after the ID and the narrowest keyword, 345 − 60 − 85 = 200, clamped to
// 50..90 each: two engines get 100 clamped to 90, leaving the keyword max(85, 345 − 60 − 180) =
// 105. Width beyond the smallest room goes to the keyword column.
KeywordListWidths KeywordListColumnWidths(int engines, int room) {
  // Zero or negative engine counts are sized as one column.
  engines = std::max(engines, 1);
  // A list narrower than the smallest room gives no negative extra.
  const int extra = std::max(room - kKeywordListColumnRoom, 0);
  if (engines == 1) {
    return {.id = kSingleId, .keyword = kSingleKeyword + extra, .counts = {kSingleCount}};
  }
  const int count = std::clamp((kKeywordListColumnRoom - kSharedId - kNarrowestKeyword) / engines,
                               kNarrowestCount, kWidestSharedCount);
  const int keyword =
      std::max(kNarrowestKeyword, kKeywordListColumnRoom - kSharedId - count * engines) + extra;
  return {.id = kSharedId,
          .keyword = keyword,
          .counts = std::vector<int>(static_cast<std::size_t>(engines), count)};
}

namespace {

// The engines' names, Baidu's alone for none.
std::vector<std::string> NamesOf(const std::vector<ExportEngine>& engines) {
  std::vector<std::string> names;
  for (const ExportEngine& engine : engines) names.push_back(engine.name);
  if (names.empty()) names.emplace_back(kBaiduEngineName);
  return names;
}

}  // namespace

// A function-local static built on first use, so every caller shares one vector; it stays empty
// until SetEngineColumns first stores engines.
std::vector<ExportEngine>& CurrentEngines() {
  static std::vector<ExportEngine> engines;
  return engines;
}

const std::vector<ExportEngine>& ListEngines() {
  return CurrentEngines();
}

std::vector<std::string> ListEngineNames() {
  return NamesOf(CurrentEngines());
}

namespace {

// Each new column's engine takes its cells and outcomes from where that engine's column was,
// and an engine new to the list starts empty, so a column never shows another engine's counts.
void MoveEngineCells(const std::vector<int>& from) {
  const int rows = KeywordList->GetRowCount();
  // Count columns the list has before any is deleted: 3 columns in all give 1, no count column
  // gives 0.
  const int old_columns = KeywordList->GetColumnCount() - kCountColumn + 1;
  std::vector<std::string> texts(static_cast<std::size_t>(std::max(old_columns, 0)));
  // Each row's count texts are copied first, because writing a column in place can overwrite a
  // source another engine still has to read.
  for (int row = 1; row <= rows; ++row) {
    for (int column = 0; column < old_columns; ++column) {
      texts[static_cast<std::size_t>(column)] =
          KeywordList->GetCellText(row, kCountColumn + column);
    }
    const int data = KeywordList->GetRowData(row);
    // Rebuilt from zero through WithEngineOutcome, so the row data ends up holding only the moved
    // outcomes.
    int moved = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
      const int engine = static_cast<int>(i);
      const int source = from[i];
      // A source past the present columns, or -1 for an engine new to the list, gives an empty
      // cell and not_queried.
      const bool known = source >= 0 && source < old_columns;
      KeywordList->SetCellText(row, kCountColumn + engine,
                               known ? texts[static_cast<std::size_t>(source)] : std::string());
      moved = WithEngineOutcome(moved, engine,
                                known ? EngineOutcome(data, source) : RowOutcome::not_queried);
    }
    KeywordList->SetRowData(row, moved);
  }
}

}  // namespace

void SetEngineColumns(std::vector<ExportEngine> engines) {
  if (!KeywordList) return;
  std::vector<std::string> titles;
  // Baidu alone and no engines both show the one column 收录量; other titles are converted from UTF-8
  // to the list's GBK text.
  if (engines.empty() || (engines.size() == 1 && engines[0].name == kBaiduEngineName)) {
    titles.push_back(directui::WideToAnsi(u"收录量"));
  } else {
    for (const ExportEngine& engine : engines) titles.push_back(web::Utf8ToGbk(engine.title));
  }
  const std::vector<std::string> before = NamesOf(CurrentEngines());
  const std::vector<std::string> after = NamesOf(engines);
  // The screen is left alone when the names match and the list already has one count column per
  // title, so the widths stay as they are.
  const bool same_columns =
      before == after &&
      KeywordList->GetColumnCount() == kCountColumn + static_cast<int>(titles.size()) - 1;
  std::vector<int> from;
  bool moves = false;
  // from[i] is the old place of the new i-th engine, -1 if absent: before {A, B} and after {B, C}
  // give {1, -1}, and moves is set.
  for (std::size_t i = 0; i < after.size(); ++i) {
    const auto found = std::find(before.begin(), before.end(), after[i]);
    from.push_back(found == before.end() ? -1 : static_cast<int>(found - before.begin()));
    moves = moves || from.back() != static_cast<int>(i);
  }
  // Stored before the early return, so the store holds the latest engines even when the columns
  // are left alone.
  CurrentEngines() = std::move(engines);
  if (same_columns) return;
  const KeywordListWidths widths = KeywordListColumnWidths(
      static_cast<int>(titles.size()), ListColumnRoom(KeywordList->bounds.width));
  // Columns are added first so every destination exists when cells move; a column is added only
  // while the list has fewer columns than its number.
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const int column = kCountColumn + static_cast<int>(i);
    if (KeywordList->GetColumnCount() < column) {
      KeywordList->AddColumn(titles[i], {.width = widths.counts[i], .alignment = 1});
    }
  }
  // Cells move before surplus columns are deleted, since the old cells are read from them.
  if (moves) MoveEngineCells(from);
  const int wanted = kCountColumn + static_cast<int>(titles.size()) - 1;
  // Deletes from the last column, so lower column numbers stay valid.
  while (KeywordList->GetColumnCount() > wanted) {
    KeywordList->DeleteColumn(KeywordList->GetColumnCount());
  }
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const int column = kCountColumn + static_cast<int>(i);
    if (KeywordList->GetColumnTitle(column) != titles[i]) {
      KeywordList->SetColumnTitle(column, titles[i]);
    }
    KeywordList->SetColumnWidth(column, widths.counts[i]);
  }
  KeywordList->SetColumnWidth(kIdColumn, widths.id);
  KeywordList->SetColumnWidth(kKeywordColumn, widths.keyword);
}

void ShowChosenEngineColumns() {
  std::vector<ExportEngine> engines;
  // The empty reporter leaves the settings file's faults unreported here.
  for (const EngineDescription& engine :
       RunEngines(ReadQuerySettings(SettingsFilePath(), [](const std::string&) {}), {})) {
    engines.push_back({.name = engine.name, .title = engine.title});
  }
  SetEngineColumns(std::move(engines));
}

}  // namespace app
