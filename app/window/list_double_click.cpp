#include "app/window/list_double_click.h"

#include <string>

#include "app/startup/globals.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/web_address.h"

namespace app {

void OnListDoubleClick() {
  if (!KeywordList) return;
  const int row = KeywordList->GetSelectedRow();
  const std::string text = KeywordList->GetCellText(row, kCountColumn);
  if (IsWebAddress(text)) OpenWithDesktop(text);
}

}  // namespace app
