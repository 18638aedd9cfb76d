// Reads random bytes as a kept page's file, behind the file's magic and without it: never a
// crash, and a page read back is one that encodes and decodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/pages/kept_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const std::string& bytes :
       {std::string(input), std::string("SHLPAGE\x01", 8) + std::string(input)}) {
    const app::KeptPageRead read = app::DecodeKeptPage(bytes);
    if (read.page.has_value() == !read.error.empty()) std::abort();
    if (!read.page) continue;
    const app::KeptPageRead again = app::DecodeKeptPage(app::EncodeKeptPage(*read.page));
    if (!again.page || !(*again.page == *read.page)) std::abort();
  }
  return 0;
}
