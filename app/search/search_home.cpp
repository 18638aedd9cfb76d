/*
 * Finds the search home address from an environment variable or the default, fetches the home page
 * once, and reads the values every search address of the run carries. FetchSearchState makes the
 * request and collects the cookies it sets. ReadSearchState then takes two form values from the
 * page and builds the isid from a cookie id and a random number through MakeIsid.
 */
#include "app/search/search_home.h"

#include <cstdio>
#include <cstdlib>

#include "platform/net/http_request.h"
#include "web/com_http_request.h"
#include "web/quick_random.h"
#include "web/text_between.h"

namespace app {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// An http or https address with a host and nothing a request line or a query cannot follow.
bool IsHomeAddress(std::string_view address) {
  std::string_view rest;
  if (StartsWithIgnoringCase(address, "https://")) {
    rest = address.substr(8);
  } else if (StartsWithIgnoringCase(address, "http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == ':') return false;
  for (const char c : rest) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes, spaces, non-ASCII bytes, "?" and "#" are refused, so the fixed "/s?..." query
    // can be appended directly after the address.
    if (byte <= 0x20 || byte >= 0x7F || c == '?' || c == '#') return false;
  }
  return true;
}

// Takes the text that follows `field" value="` up to the next quote: `rsv_pq" value="abc"` gives
// "abc".
std::string FormValue(std::string_view page, std::string_view field) {
  const std::string start = std::string(field) + "\" value=\"";
  return web::TextBetween(page, start, "\"");
}

}  // namespace

std::string SearchHomeAddress() {
  const char* given = std::getenv("SHOULU_SEARCH_HOME");
  if (given == nullptr || *given == '\0') return kDefaultSearchHome;
  std::string address = given;
  if (!IsHomeAddress(address)) {
    std::fprintf(stderr, "shoulu: SHOULU_SEARCH_HOME is not an http(s) address, using %s\n",
                 kDefaultSearchHome);
    return kDefaultSearchHome;
  }
  while (address.ends_with('/')) address.pop_back();
  return address;
}

bool SearchHomeGiven() {
  const char* given = std::getenv("SHOULU_SEARCH_HOME");
  return given != nullptr && *given != '\0' && IsHomeAddress(given);
}

std::string MakeIsid(std::string_view id, int random_number) {
  std::string isid(id.substr(0, 6));
  // The last five start at the size minus at most five, so a short id gives overlapping or fewer
  // characters. Example: id "ABCDEFGHIJKLMNOP" with 42 gives "ABCDEF"+"LMNOP"+"42", 13 characters,
  // padded to "ABCDEFLMNOP42000".
  isid += id.substr(id.size() - std::min<std::size_t>(5, id.size()));
  isid += std::to_string(random_number);
  if (isid.size() < 16) isid.append(16 - isid.size(), '0');
  return isid;
}

SearchState ReadSearchState(std::string_view home_page, std::string_view returned_cookies,
                            int random_number) {
  return SearchState{
      .rsv_pq = FormValue(home_page, "rsv_pq"),
      .rsv_t = FormValue(home_page, "rsv_t"),
      .isid = MakeIsid(web::TextBetween(returned_cookies, "BAIDUID=", ":"), random_number),
  };
}

SearchState FetchSearchState(const std::string& home, const std::string& proxy,
                             std::stop_token stop) {
  std::string returned_cookies;
  web::ComHttpRequestOptions options{.method = 0, .returnedCookies = &returned_cookies};
  if (!proxy.empty()) options.proxy = proxy;
  options.stop = std::move(stop);
  const web::ByteBlock page = web::ComHttpRequest(home, options);
  // The page's bytes are viewed as text rather than copied. The view lives only as long as `page`,
  // and ReadSearchState returns strings it owns.
  const std::string_view text(reinterpret_cast<const char*>(page.data()), page.size());
  return ReadSearchState(text, returned_cookies, web::QuickRandom(1, 99999));
}

}  // namespace app
