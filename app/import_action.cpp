#include "app/import_action.h"

namespace app {

// Filled in by the import work in progress; the button is bound already.
void OnImportClick() {}

}  // namespace app
