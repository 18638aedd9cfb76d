#pragma once

#include <string>
#include <string_view>

#include "app/query/row_outcome.h"

namespace app {

// The status word of a page's outcome (已收录, 未收录, 无法识别); empty for any other outcome.
std::string_view PageOutcomeWord(RowOutcome outcome);

// What the window's count cell shows for a page's result (UTF-8): the status word, and after it
// the indexed title ("已收录 商品详情"); and the title such a cell holds, back again.
std::string PageCellText(RowOutcome outcome, std::string_view title);
std::string TitleOfPageCell(RowOutcome outcome, std::string_view cell);

}  // namespace app
