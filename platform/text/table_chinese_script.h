#pragma once

#include <string>
#include <string_view>

// The traditional-to-simplified mapping of chinese_script.h on the table written at build time
// from the ICU-based one (code_page_tables.h), where ICU is not at hand.
namespace platform::text::table {

std::u16string TraditionalToSimplified(std::u16string_view text);

}  // namespace platform::text::table
