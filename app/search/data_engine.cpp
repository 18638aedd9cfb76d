/*
 * A search engine built only from its description. The query goes URL-encoded into the file's
 * query address, and the file's user agent and language go out as header lines. A response is read
 * in a fixed order: the way to it first, then failures, the HTTP status, block texts, zero texts
 * and, last, the count.
 */
#include "app/search/data_engine.h"

#include <utility>

#include "app/search/http_answer.h"
#include "web/code_page_text.h"
#include "web/text_between.h"
#include "web/url_encode.h"

namespace app {

// signs_ is declared after description_, so it copies its lists from the description that has
// already been moved in.
DataEngine::DataEngine(EngineDescription description)
    : description_(std::move(description)),
      signs_{.hosts = description_.block_hosts, .path_prefixes = description_.block_paths} {}

std::string DataEngine::ResultAddress(std::string_view query) {
  const std::string encoded = web::UrlEncode(query, true, true);
  std::string address = description_.query;
  for (std::size_t at = address.find("{query}"); at != std::string::npos;
       at = address.find("{query}", at + encoded.size())) {
    address.replace(at, 7, encoded);
  }
  return address;
}

std::function<bool(std::string_view)> DataEngine::FollowCheck() const {
  return [signs = signs_](std::string_view address) { return !IsBlockSign(signs, address); };
}

std::string DataEngine::RequestHeaders() const {
  std::string headers;
  if (!description_.user_agent.empty())
    headers += "User-Agent: " + description_.user_agent + "\r\n";
  if (!description_.accept_language.empty()) {
    headers += "Accept-Language: " + description_.accept_language + "\r\n";
  }
  return headers;
}

PageReading DataEngine::Classify(const WebResponse& response) const {
  if (WayShowsBlock(signs_, response.redirects, response.final_address)) {
    return {.verdict = PageVerdict::blocked};
  }
  if (response.failure == WebResponse::Failure::timed_out) {
    return {.verdict = PageVerdict::timed_out};
  }
  if (response.failure != WebResponse::Failure::none) return {.verdict = PageVerdict::no_page};
  if (std::optional<PageReading> answer = ReadHttpStatus(response)) return *std::move(answer);
  std::string_view body(response.body);
  // The body ends at its first NUL, as Baidu's engine reads it.
  body = body.substr(0, body.find('\0'));
  if (body.empty()) return {.verdict = PageVerdict::no_page};
  std::string converted;
  // GBK pages are converted to UTF-8 before any marker is looked for.
  if (description_.encoding == PageEncoding::gbk) {
    converted = web::GbkToUtf8(body);
    body = converted;
  }
  for (const std::string& marker : description_.block_markers) {
    if (web::FindText(body, marker) != std::string_view::npos) {
      return {.verdict = PageVerdict::blocked};
    }
  }
  // As for Baidu: a page that says it found nothing is 0 whatever else it shows.
  for (const std::string& marker : description_.zero_markers) {
    if (web::FindText(body, marker) != std::string_view::npos) {
      return {.verdict = PageVerdict::zero, .count = "0"};
    }
  }
  for (const std::string& before : description_.count_before) {
    const std::string between = web::TextBetween(body, before, description_.count_after);
    // A count_before text that is absent, or that gives no digits, passes on to the next one.
    if (between.empty()) continue;
    const std::string digits = CountDigits(between);
    if (digits.empty()) continue;
    return {.verdict = PageVerdict::count, .count = web::Utf8ToGbk(digits)};
  }
  return {.verdict = PageVerdict::no_count};
}

}  // namespace app
