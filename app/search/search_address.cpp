#include "app/search/search_address.h"

#include "platform/base/percent_encoding.h"
#include "web/quick_random.h"
#include "web/url_encode.h"

namespace app {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

// The home page's values are taken as they came; a line break or an "&" among them must not end
// the request line or add a parameter, while plain values go out as they always have.
void AppendQueryValue(std::string& address, std::string_view value) {
  platform::AppendPercentEncoded(address, value, IsUnreserved);
}

}  // namespace

std::string SearchAddress(std::string_view home, const SearchState& state, std::string_view wd,
                          std::string_view suffix) {
  std::string address;
  address.reserve(home.size() + wd.size() + state.rsv_pq.size() + state.rsv_t.size() + 320);
  address.append(home);
  address.append("/s?ie=utf-8&mod=1&isbd=1&isid=");
  AppendQueryValue(address, state.isid);
  address.append("&ie=utf-8&f=8&rsv_bp=1&rsv_idx=1&tn=baidu&wd=");
  address.append(wd);
  address.append("&rsv_pq=");
  AppendQueryValue(address, state.rsv_pq);
  address.append("&rsv_t=");
  AppendQueryValue(address, state.rsv_t);
  address.append(
      "&rqlang=cn&rsv_enter=1&rqlang=tb&rsv_sug3=&rsv_sug1=0&rsv_sug7=104&rsv_sid2=0&inputT=&rsv_"
      "sid4=&rsv_sid=&_ss=1&clist=&hsug=&f4s=1&csor=&_cr1=20");
  address.append(suffix);
  address.append("&pn=0&rn=10");
  return address;
}

std::string SearchAddressFor(std::string_view home, const SearchState& state,
                             std::string_view keyword) {
  return SearchAddress(home, state, web::UrlEncode(keyword, true, true), web::RandomDigits(3));
}

}  // namespace app
