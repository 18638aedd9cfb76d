#include "app/search/baidu_engine.h"

#include <algorithm>

#include "app/search/search_home.h"
#include "web/code_page_text.h"
#include "web/quick_random.h"
#include "web/text_between.h"

namespace app {
namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

struct AddressParts {
  std::string_view host;
  std::string_view path;
};

// The host (without user or port) and the path (without query) of an absolute address; a
// relative one is all path.
AddressParts PartsOf(std::string_view address) {
  AddressParts parts;
  const std::size_t scheme_end = address.find("://");
  if (scheme_end != std::string_view::npos &&
      address.substr(0, scheme_end).find_first_of("/?#") == std::string_view::npos) {
    std::string_view rest = address.substr(scheme_end + 3);
    const std::size_t authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    if (authority.starts_with('[')) {
      authority = authority.substr(0, authority.find(']') + 1);
    } else {
      authority = authority.substr(0, authority.find(':'));
    }
    parts.host = authority;
    address =
        authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
  }
  parts.path = address.substr(0, address.find_first_of("?#"));
  return parts;
}

bool IsBlockSignOf(const BaiduBlockSigns& signs, std::string_view address) {
  const AddressParts parts = PartsOf(address);
  return (!signs.host.empty() && EqualsIgnoringCase(parts.host, signs.host)) ||
         (!signs.path_prefix.empty() && parts.path.starts_with(signs.path_prefix));
}

std::string_view BodyText(const std::string& body) {
  return std::string_view(body).substr(0, body.find('\0'));
}

}  // namespace

BaiduEngine::BaiduEngine(std::string home, BaiduBlockSigns signs,
                         std::function<int()> random_number)
    : home_(std::move(home)), signs_(std::move(signs)), random_number_(std::move(random_number)) {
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
  return IsBlockSignOf(signs_, address);
}

std::function<bool(std::string_view)> BaiduEngine::FollowCheck() const {
  return [signs = signs_](std::string_view address) { return !IsBlockSignOf(signs, address); };
}

PageReading BaiduEngine::Classify(const WebResponse& response) const {
  // The way to the page tells of a block before anything the page says.
  const bool blocked =
      std::any_of(response.redirects.begin(), response.redirects.end(),
                  [this](const std::string& target) { return IsBlockSign(target); }) ||
      (!response.final_address.empty() && IsBlockSign(response.final_address));
  if (blocked) return {.verdict = PageVerdict::blocked};
  if (response.failure == WebResponse::Failure::timed_out)
    return {.verdict = PageVerdict::timed_out};
  if (response.failure != WebResponse::Failure::none) return {.verdict = PageVerdict::no_page};
  // The markers are looked for in the page as it came (UTF-8), and only the count is converted:
  // converting a whole page to find a few words cost more than the rest of reading it.
  const std::string_view page = BodyText(response.body);
  if (page.empty()) return {.verdict = PageVerdict::no_page};
  if (page.find("百度安全验证") != std::string_view::npos)
    return {.verdict = PageVerdict::security};
  std::string count = web::TextBetween(page, ">百度为您找到相关结果约", "个");
  if (count.empty()) count = web::TextBetween(page, ">百度为您找到相关结果", "个");
  std::erase(count, ',');
  if (count.empty()) return {.verdict = PageVerdict::no_count};
  return {.verdict = PageVerdict::count, .count = web::Utf8ToGbk(count)};
}

}  // namespace app
