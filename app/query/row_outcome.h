#pragma once

namespace app {

// What a query run found for a row; kept in the row's data value.
enum class RowOutcome : int {
  not_queried = 0,
  count_read = 1,
  no_count_marker = 2,
  security_page = 3,
  timed_out = 4,
  no_page = 5,
  blocked = 6,  // the engine sent its verification service instead of a page
};

}  // namespace app
