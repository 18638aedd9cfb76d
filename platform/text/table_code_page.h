#pragma once

#include <string>
#include <string_view>

#include "platform/text/code_page.h"

// The code-page routines of code_page.h on tables written at build time from the ICU-based
// ones (code_page_tables.h): the same results, byte for byte, where ICU is not at hand.
namespace platform::text::table {

bool IsSupportedCodePage(int codePage);
std::u16string ToUtf16(std::string_view bytes, int codePage);
std::string FromUtf16(std::u16string_view text, int codePage, FromUtf16Options options = {});

}  // namespace platform::text::table
