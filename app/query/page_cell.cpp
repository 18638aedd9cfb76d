/*
 * Builds a page result's count-cell text from its status word and title, and takes the title back
 * out of such a text.
 */
#include "app/query/page_cell.h"

namespace app {

std::string_view PageOutcomeWord(RowOutcome outcome) {
  if (outcome == RowOutcome::indexed) return "已收录";
  if (outcome == RowOutcome::not_indexed) return "未收录";
  if (outcome == RowOutcome::unreadable_items) return "无法识别";
  return {};
}

std::string PageCellText(RowOutcome outcome, std::string_view title) {
  std::string text(PageOutcomeWord(outcome));
  // Without a title the word stands alone, with no trailing space.
  if (!title.empty()) text += " " + std::string(title);
  return text;
}

std::string TitleOfPageCell(RowOutcome outcome, std::string_view cell) {
  const std::string word = std::string(PageOutcomeWord(outcome)) + " ";
  // A cell that lacks the word and a space, a bare word included, gives an empty title.
  return cell.starts_with(word) ? std::string(cell.substr(word.size())) : std::string();
}

}  // namespace app
