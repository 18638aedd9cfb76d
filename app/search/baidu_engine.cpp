#include "app/search/baidu_engine.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/search/http_answer.h"
#include "app/search/result_count.h"
#include "app/search/search_home.h"
#include "web/code_page_text.h"
#include "web/quick_random.h"
#include "web/text_between.h"

namespace app {
namespace {

std::string_view BodyText(const std::string& body) {
  return std::string_view(body).substr(0, body.find('\0'));
}

bool HoldsAny(std::string_view page, const std::vector<std::string>& markers) {
  return std::any_of(markers.begin(), markers.end(), [page](const std::string& marker) {
    return !marker.empty() && web::FindText(page, marker) != std::string_view::npos;
  });
}

}  // namespace

BaiduEngine::BaiduEngine(std::string home, BaiduBlockSigns signs,
                         std::function<int()> random_number)
    : BaiduEngine(std::move(home),
                  BlockSigns{.hosts = {std::move(signs.host)},
                             .path_prefixes = {std::move(signs.path_prefix)}},
                  BaiduMarkers{}, std::move(random_number)) {}

BaiduEngine::BaiduEngine(std::string home, BlockSigns signs, BaiduMarkers markers,
                         std::function<int()> random_number)
    : home_(std::move(home)),
      signs_(std::move(signs)),
      markers_(std::move(markers)),
      random_number_(std::move(random_number)) {
  if (!random_number_) random_number_ = [] { return web::QuickRandom(1, 99999); };
  state_ = ReadSearchState({}, {}, random_number_());
}

void BaiduEngine::PrepareSession(const WebResponse& home) {
  state_ = ReadSearchState(home.body, home.cookies, random_number_());
}

std::string BaiduEngine::ResultAddress(std::string_view query) {
  return SearchAddressFor(home_, state_, query);
}

bool BaiduEngine::IsBlockSign(std::string_view address) const {
  return app::IsBlockSign(signs_, address);
}

std::function<bool(std::string_view)> BaiduEngine::FollowCheck() const {
  return [signs = signs_](std::string_view address) { return !app::IsBlockSign(signs, address); };
}

PageReading BaiduEngine::Classify(const WebResponse& response) const {
  // The way to the page tells of a block before anything the page says.
  if (WayShowsBlock(signs_, response.redirects, response.final_address))
    return {.verdict = PageVerdict::blocked};
  if (response.failure == WebResponse::Failure::timed_out)
    return {.verdict = PageVerdict::timed_out};
  if (response.failure != WebResponse::Failure::none) return {.verdict = PageVerdict::no_page};
  if (std::optional<PageReading> answer = ReadHttpStatus(response)) return *std::move(answer);
  // The markers are looked for in the page as it came (UTF-8), and only the count is converted:
  // converting a whole page to find a few words cost more than the rest of reading it.
  const std::string_view page = BodyText(response.body);
  if (page.empty()) return {.verdict = PageVerdict::no_page};
  if (HoldsAny(page, markers_.security)) return {.verdict = PageVerdict::security};
  // A page that says it found nothing may still show results for a query it put in its place:
  // the answer for the query asked is 0.
  if (HoldsAny(page, markers_.zero)) return {.verdict = PageVerdict::zero, .count = "0"};
  for (const std::string& before : markers_.count_before) {
    const std::string digits = CountDigits(web::TextBetween(page, before, markers_.count_after));
    if (!digits.empty()) return {.verdict = PageVerdict::count, .count = digits};
  }
  return {.verdict = PageVerdict::no_count};
}

}  // namespace app
