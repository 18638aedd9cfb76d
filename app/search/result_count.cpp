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

std::string CountDigits(std::string_view text) {
  std::string digits;
  while (!text.empty()) {
    const char c = text.front();
    if (c >= '0' && c <= '9') {
      digits += c;
      text.remove_prefix(1);
    } else if (c == '<') {
      // A tag such as <b> or </em> around or inside the number; one left open is no number.
      const std::size_t end = text.find('>');
      if (end == std::string_view::npos) return {};
      text.remove_prefix(end + 1);
    } else if (c == ',' || c == ' ' || c == '\t' || c == '\'') {
      text.remove_prefix(1);
    } else if (text.starts_with("\xC2\xA0")) {  // no-break space
      text.remove_prefix(2);
    } else if (text.starts_with("&nbsp;")) {
      text.remove_prefix(6);
    } else if (text.starts_with("\xEF\xBC\x8C")) {  // full-width comma
      text.remove_prefix(3);
    } else {
      return {};
    }
  }
  return digits;
}

}  // namespace app
