/*
 * Works out and opens the web pages a keyword list row leads to. RowPageAddress picks the engine
 * from the clicked column, prefers a count cell holding a web address, and else builds the
 * keyword's result page through EngineResultPageAddress, which uses Baidu's page or the engine's
 * description from KnownEngines. The double click and Enter handlers hand each non-empty address
 * to the desktop's opener.
 */
#include "app/window/list_double_click.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/search/data_engine.h"
#include "app/search/engine_description.h"
#include "app/search/search_home.h"
#include "app/startup/globals.h"
#include "app/window/engine_columns.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/web_address.h"
#include "platform/os/messages.h"
#include "web/url_encode.h"

namespace app {

namespace os = platform::os;

std::string ResultPageAddress(std::string_view keyword) {
  return SearchHomeAddress() + "/s?wd=" + web::UrlEncode(keyword, true, true);
}

std::string EngineResultPageAddress(std::string_view keyword, int engine) {
  const std::vector<ExportEngine>& engines = ListEngines();
  // An index outside the stored engines, as before any engines are stored, falls back to Baidu's
  // page, like Baidu's own column.
  if (engine < 0 || static_cast<std::size_t>(engine) >= engines.size() ||
      engines[static_cast<std::size_t>(engine)].name == kBaiduEngineName) {
    return ResultPageAddress(keyword);
  }
  const std::string& name = engines[static_cast<std::size_t>(engine)].name;
  for (EngineDescription& known : KnownEngines()) {
    // The first known engine with the same name builds the address.
    if (known.name == name) return DataEngine(std::move(known)).ResultAddress(keyword);
  }
  return {};  // its file is gone
}

std::string RowPageAddress(int row, int column) {
  if (!KeywordList || KeywordList->IsValidIndex(row) == 0) return {};
  // With four columns in all there are 2 engines: column 4 is engine 1, columns 1 and 2 fall to
  // engine 0.
  const int engines = std::max(1, KeywordList->GetColumnCount() - kCountColumn + 1);
  const bool on_count = column >= kCountColumn && column < kCountColumn + engines;
  // A count cell is its own engine's; the keyword and the ID are the first engine's.
  const int engine = on_count ? column - kCountColumn : 0;
  std::string count = KeywordList->GetCellText(row, kCountColumn + engine);
  // A web address in the count cell wins for any column, the ID's included.
  if (IsWebAddress(count)) return count;
  // Any other column opens nothing unless the count cell held an address.
  if (column != kKeywordColumn && !on_count) return {};
  const std::string keyword = KeywordList->GetCellText(row, kKeywordColumn);
  if (keyword.empty()) return {};
  return EngineResultPageAddress(keyword, engine);
}

void OnListDoubleClickAt(std::intptr_t point) {
  if (!KeywordList) return;
  const os::LPARAM where = point;
  int row = 0;
  int column = 0;
  // HitTest returning 0 means the press fell on no cell.
  if (KeywordList->HitTest(os::x_of_lparam(where), os::y_of_lparam(where), &row, &column, true) ==
      0) {
    return;
  }
  const std::string address = RowPageAddress(row, column);
  if (!address.empty()) OpenWithDesktop(address);
}

void OpenSelectedRowPages() {
  if (!KeywordList) return;
  const std::vector<int> rows = KeywordList->GetSelectedRowsInOrder();
  int opened = 0;
  for (const int row : rows) {
    // Each row is taken as if its keyword cell were activated; rows without an address do not
    // count towards the limit.
    const std::string address = RowPageAddress(row, kKeywordColumn);
    if (address.empty()) continue;
    // The eleventh address found stops the loop with one note on standard error, leaving the
    // remaining rows unopened.
    if (opened == kMostPagesAtOnce) {
      std::fprintf(stderr,
                   "shoulu: Enter opens at most %d result pages; the other rows stay shut\n",
                   kMostPagesAtOnce);
      return;
    }
    OpenWithDesktop(address);
    ++opened;
  }
}

}  // namespace app
