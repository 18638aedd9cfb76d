#include "app/export_action.h"

namespace app {

// Filled in by the export work in progress; the button is bound already.
void OnExportClick() {}

}  // namespace app
