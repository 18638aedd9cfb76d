#include "app/settings/query_settings.h"

#include "web/code_page_text.h"

namespace app {

std::string ApplyQueryTemplate(const std::string& query_template, const std::string& keyword) {
  // Cut in UTF-8: in code page 936 a character's second byte may be "{".
  static constexpr std::string_view kPlace = "{keyword}";
  std::string query;
  std::string_view rest = query_template;
  for (;;) {
    const std::size_t at = rest.find(kPlace);
    query += web::Utf8ToGbk(rest.substr(0, at));
    if (at == std::string_view::npos) return query;
    query += keyword;
    rest.remove_prefix(at + kPlace.size());
  }
}

}  // namespace app
