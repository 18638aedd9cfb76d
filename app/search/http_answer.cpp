/*
 * Reads an HTTP answer's status and headers into a page reading before any page text is looked at.
 * ReadHttpStatus sets aside answers that never came or succeeded, then asks RetryAfter. RetryAfter
 * finds the header line with HeaderOf and reads its value first as whole seconds, then as an HTTP
 * date measured from the caller's `now`.
 */
#include "app/search/http_answer.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "web/header_line.h"

namespace app {
namespace {

// Only ASCII letters are folded, by adding 32 to 'A'..'Z'; every other byte, UTF-8 ones included,
// must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
           };
           return lower(x) == lower(y);
         });
}

std::optional<std::string> HeaderOf(std::string_view headers, std::string_view name) {
  while (!headers.empty()) {
    const std::size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Lines without ':', such as the status line, are skipped, and the first line whose name
    // matches wins.
    if (line.find(':') == std::string_view::npos) continue;
    if (EqualsIgnoringCase(web::HeaderName(line), name)) return web::HeaderValue(line);
  }
  return std::nullopt;
}

std::optional<std::chrono::seconds> DelaySeconds(std::string_view text) {
  // Twelve digits at most keep the sum below 10^12, well inside long long.
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long seconds = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  return std::chrono::seconds(seconds);
}

// "Sun, 06 Nov 1994 08:49:37 GMT", the form every server sends.
std::optional<std::chrono::system_clock::time_point> HttpDate(const std::string& text) {
  std::tm parts{};
  // strptime must use up the whole text, so a byte after "GMT" means no date; timegm then reads
  // the fields as UTC.
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
  if (end == nullptr || *end != '\0') return std::nullopt;
  const std::time_t at = timegm(&parts);
  if (at == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(at);
}

}  // namespace

std::optional<std::chrono::seconds> RetryAfter(std::string_view headers,
                                               std::chrono::system_clock::time_point now) {
  const std::optional<std::string> value = HeaderOf(headers, "Retry-After");
  if (!value) return std::nullopt;
  std::optional<std::chrono::seconds> wait = DelaySeconds(*value);
  if (!wait) {
    const std::optional<std::chrono::system_clock::time_point> date = HttpDate(*value);
    if (!date) return std::nullopt;
    // A past date waits 0, and a future one is rounded up, so a date 90.2 s ahead waits 91 s.
    wait = std::max(std::chrono::seconds(0), std::chrono::ceil<std::chrono::seconds>(*date - now));
  }
  return std::min(*wait, kLongestRetryAfter);
}

std::optional<PageReading> ReadHttpStatus(const WebResponse& response,
                                          std::chrono::system_clock::time_point now) {
  const int status = response.status;
  if (status == 0 || response.failure != WebResponse::Failure::none) return std::nullopt;
  if (status >= 200 && status <= 299) return std::nullopt;
  const std::optional<std::chrono::seconds> wait = RetryAfter(response.headers, now);
  // 429 is a block even without a wait, but 503 is one only when Retry-After was read; a bare 503,
  // a 404 or a 500 is a server error.
  if (status == 429 || (status == 503 && wait)) {
    return PageReading{.verdict = PageVerdict::blocked, .retry_after = wait};
  }
  return PageReading{.verdict = PageVerdict::server_error};
}

}  // namespace app
