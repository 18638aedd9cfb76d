// The code-page routines where ICU is not at hand: the table-driven ones, which give the same
// results.
#include "platform/text/code_page.h"
#include "platform/text/table_code_page.h"

namespace platform::text {

bool IsSupportedCodePage(int codePage) {
  return table::IsSupportedCodePage(codePage);
}

std::u16string ToUtf16(std::string_view bytes, int codePage) {
  return table::ToUtf16(bytes, codePage);
}

std::string FromUtf16(std::u16string_view text, int codePage, FromUtf16Options options) {
  return table::FromUtf16(text, codePage, options);
}

}  // namespace platform::text
