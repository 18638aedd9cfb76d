#pragma once

namespace app {

// KeywordList's double click: the count cell of the current row goes to the desktop's opener,
// but only when it is a web address (IsWebAddress). The cell holds text cut from a server's
// page; anything else, the empty text included, opens nothing.
void OnListDoubleClick();

}  // namespace app
