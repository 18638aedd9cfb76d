#include "platform/net/public_suffix.h"

#include <libpsl.h>

#include <string>

namespace platform::net {
namespace {

// Loaded once; a context only read is safe to share between threads.
const psl_ctx_t* SuffixList() {
  static const psl_ctx_t* const list = [] {
    // The newest of the copy built into the library and the system's file.
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest != nullptr ? latest : psl_builtin();
  }();
  return list;
}

}  // namespace

bool IsPublicSuffix(std::string_view domain) {
  if (domain.empty()) return true;
  const psl_ctx_t* list = SuffixList();
  // Without any list a name of one label is still a suffix: "com" never names one site.
  if (list == nullptr) return domain.find('.') == std::string_view::npos;
  const std::string name(domain);
  return psl_is_public_suffix(list, name.c_str()) != 0;
}

}  // namespace platform::net
