#include "app/window/engine_columns.h"

#include <algorithm>

#include "app/startup/globals.h"
#include "app/window/keyword_list_columns.h"
#include "directui/core/base/ansi_text.h"
#include "web/code_page_text.h"

namespace app {
namespace {

constexpr int kSingleId = 45;
constexpr int kSingleKeyword = 180;
constexpr int kSingleCount = 120;
constexpr int kSharedId = 40;
constexpr int kNarrowestKeyword = 100;
constexpr int kWidestSharedCount = 90;
constexpr int kNarrowestCount = 50;

}  // namespace

KeywordListWidths KeywordListColumnWidths(int engines) {
  engines = std::max(engines, 1);
  if (engines == 1) return {.id = kSingleId, .keyword = kSingleKeyword, .counts = {kSingleCount}};
  const int count = std::clamp((kKeywordListColumnRoom - kSharedId - kNarrowestKeyword) / engines,
                               kNarrowestCount, kWidestSharedCount);
  const int keyword =
      std::max(kNarrowestKeyword, kKeywordListColumnRoom - kSharedId - count * engines);
  return {.id = kSharedId,
          .keyword = keyword,
          .counts = std::vector<int>(static_cast<std::size_t>(engines), count)};
}

std::vector<ExportEngine>& CurrentEngines() {
  static std::vector<ExportEngine> engines;
  return engines;
}

const std::vector<ExportEngine>& ListEngines() {
  return CurrentEngines();
}

void SetEngineColumns(std::vector<ExportEngine> engines) {
  if (!KeywordList) return;
  std::vector<std::string> titles;
  if (engines.empty() || (engines.size() == 1 && engines[0].name == "baidu")) {
    titles.push_back(directui::WideToAnsi(u"收录量"));
  } else {
    for (const ExportEngine& engine : engines) titles.push_back(web::Utf8ToGbk(engine.title));
  }
  CurrentEngines() = std::move(engines);
  const int wanted = kCountColumn + static_cast<int>(titles.size()) - 1;
  while (KeywordList->GetColumnCount() > wanted) {
    KeywordList->DeleteColumn(KeywordList->GetColumnCount());
  }
  const KeywordListWidths widths = KeywordListColumnWidths(static_cast<int>(titles.size()));
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const int column = kCountColumn + static_cast<int>(i);
    if (KeywordList->GetColumnCount() < column) {
      KeywordList->AddColumn(titles[i], {.width = widths.counts[i], .alignment = 1});
    } else {
      if (KeywordList->GetColumnTitle(column) != titles[i]) {
        KeywordList->SetColumnTitle(column, titles[i]);
      }
      KeywordList->SetColumnWidth(column, widths.counts[i]);
    }
  }
  KeywordList->SetColumnWidth(kIdColumn, widths.id);
  KeywordList->SetColumnWidth(kKeywordColumn, widths.keyword);
}

}  // namespace app
