#include "app/search/result_count.h"

#include <algorithm>

#include "web/code_page_text.h"
#include "web/text_between.h"

namespace app {
namespace {

// The page markers in code page 936, the pages' text after conversion.
struct PageMarkers {
  std::string security = web::Utf8ToGbk("百度安全验证");
  std::string about_count = web::Utf8ToGbk(">百度为您找到相关结果约");
  std::string count = web::Utf8ToGbk(">百度为您找到相关结果");
  std::string unit = web::Utf8ToGbk("个");
};

const PageMarkers& Markers() {
  static const PageMarkers markers;
  return markers;
}

}  // namespace

bool IsSecurityPage(std::string_view page) {
  return page.find(Markers().security) != std::string_view::npos;
}

std::string ResultCount(std::string_view page) {
  const PageMarkers& markers = Markers();
  std::string value = web::TextBetween(page, markers.about_count, markers.unit);
  if (value.empty()) value = web::TextBetween(page, markers.count, markers.unit);
  std::erase(value, ',');
  return value;
}

}  // namespace app
