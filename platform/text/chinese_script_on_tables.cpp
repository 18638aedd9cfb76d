// The traditional-to-simplified mapping where ICU is not at hand: the table-driven one, which
// gives the same results.
#include "platform/text/chinese_script.h"
#include "platform/text/table_chinese_script.h"

namespace platform::text {

std::u16string TraditionalToSimplified(std::u16string_view text) {
  return table::TraditionalToSimplified(text);
}

}  // namespace platform::text
