/*
 * Passes the selected row's text from kCountColumn to OpenWithDesktop when IsWebAddress accepts
 * it; with no list or other text, nothing happens.
 */
#include "app/list_double_click.h"

#include <string>

#include "app/globals.h"
#include "app/web_address.h"

namespace app {

namespace {
constexpr int kCountColumn = 3;
}  // namespace

void OnListDoubleClick() {
  if (!KeywordList) return;
  const int row = KeywordList->GetSelectedRow();
  const std::string text = KeywordList->GetCellText(row, kCountColumn);
  if (IsWebAddress(text)) OpenWithDesktop(text);
}

}  // namespace app
