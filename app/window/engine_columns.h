#pragma once

#include <string>
#include <vector>

#include "app/keywords/keyword_export.h"

namespace app {

// The keyword list's column widths in pixels for a number of engines, all within the room the
// list gives them: in the smallest window one engine has ID 60, 关键词 165, 收录量 120; more
// share the room, the keyword column giving up the most, so that every count column keeps room
// for nine digits. A wider list gives its extra width to the keyword column.
struct KeywordListWidths {
  int id = 0;
  int keyword = 0;
  std::vector<int> counts{};
};
KeywordListWidths KeywordListColumnWidths(int engines, int room);

// The room the columns share in the smallest window: the list's width less its scroll bar and
// border.
inline constexpr int kKeywordListColumnRoom = 345;

// Makes the keyword list's count columns those of these engines, one after 关键词 each titled
// with the engine's title; an engine that had a column keeps its cells and outcomes, in its
// new place, and a new one starts empty. The same engines again keep the widths as they are. Baidu
// alone (or none) is the one column "收录量". On the window's thread.
void SetEngineColumns(std::vector<ExportEngine> engines);
// SetEngineColumns with the engines the settings file chooses now.
void ShowChosenEngineColumns();
// Their names, first to last: Baidu's alone before any choice.
std::vector<std::string> ListEngineNames();
// The engines of the list's count columns, in their order (none before the first run).
const std::vector<ExportEngine>& ListEngines();

}  // namespace app
