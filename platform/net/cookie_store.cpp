#include "platform/net/cookie_store.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>

#include "platform/net/public_suffix.h"

namespace platform::net {
namespace {

// The address parser refuses anything this long whatever it holds.
constexpr std::size_t kLongestParsedAddress = 8'000'000;

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsIpAddress(std::string_view host) {
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return !IsIpAddress(host) && host.size() > domain.size() &&
         host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(std::string_view request_path, std::string_view cookie_path) {
  if (request_path.substr(0, cookie_path.size()) != cookie_path) return false;
  return request_path.size() == cookie_path.size() || cookie_path.back() == '/' ||
         request_path[cookie_path.size()] == '/';
}

// The directory of the request path: what a cookie without a Path attribute belongs to.
std::string DefaultPath(std::string_view request_path) {
  const std::size_t query = request_path.find_first_of("?#");
  request_path = request_path.substr(0, query);
  if (request_path.empty() || request_path.front() != '/') return "/";
  const std::size_t last_slash = request_path.rfind('/');
  if (last_slash == 0) return "/";
  return std::string(request_path.substr(0, last_slash));
}

// Expiry times are whole seconds since the epoch, never converted to a clock's finer ticks: a
// far-future date or a huge Max-Age stays a plain number, clamped to the last second of 9999.
constexpr std::int64_t kLatestExpiry = 253'402'300'799;
constexpr std::int64_t kAlreadyExpired = std::numeric_limits<std::int64_t>::min();

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<std::int64_t> ParseExpires(std::string_view text) {
  const std::string date(text);
  const time_t when = curl_getdate(date.c_str(), nullptr);
  if (when == -1) return std::nullopt;
  return std::min<std::int64_t>(when, kLatestExpiry);
}

// Delta seconds: zero or less expires the cookie at once; more digits than a number holds are
// as good as forever.
std::optional<std::int64_t> ParseMaxAge(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  if (negative) return kAlreadyExpired;
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (error == std::errc::result_out_of_range) return kLatestExpiry;
  if (seconds == 0) return kAlreadyExpired;
  const std::int64_t now = NowSeconds();
  return now >= kLatestExpiry ? kLatestExpiry : now + std::min(seconds, kLatestExpiry - now);
}

}  // namespace

CookieStore& CookieStore::Process() {
  static CookieStore store;
  return store;
}

CookieStore& CookieStore::ForProxy(std::string_view proxy) {
  if (proxy.empty()) return Process();
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<CookieStore>, std::less<>> jars;
  std::lock_guard lock(mutex);
  auto found = jars.find(proxy);
  if (found == jars.end()) {
    found = jars.emplace(std::string(proxy), std::make_unique<CookieStore>()).first;
  }
  return *found->second;
}

bool CookieStore::Receive(const CookieOrigin& origin, std::string_view set_cookie) {
  std::string_view rest = set_cookie;
  const std::size_t first_semicolon = rest.find(';');
  const std::string_view pair = Trim(rest.substr(0, first_semicolon));
  rest = first_semicolon == std::string_view::npos ? std::string_view{}
                                                   : rest.substr(first_semicolon + 1);
  if (pair.empty()) return false;
  const std::size_t equals = pair.find('=');
  Cookie cookie;
  if (equals == std::string_view::npos) {
    cookie.value = std::string(pair);  // a bare value, sent back as it came
  } else {
    cookie.name = std::string(Trim(pair.substr(0, equals)));
    cookie.value = std::string(Trim(pair.substr(equals + 1)));
  }
  cookie.domain = Lower(origin.host);
  cookie.path = DefaultPath(origin.path);

  std::optional<std::int64_t> max_age;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view attribute = Trim(rest.substr(0, semicolon));
    rest = semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
    const std::size_t eq = attribute.find('=');
    const std::string key = Lower(Trim(attribute.substr(0, eq)));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : Trim(attribute.substr(eq + 1));
    if (key == "domain" && !value.empty()) {
      std::string domain = Lower(value.front() == '.' ? value.substr(1) : value);
      if (domain.empty() || !DomainMatches(cookie.domain, domain)) return false;
      // An address cannot cover other hosts, so its Domain attribute changes nothing; nor can a
      // public suffix ("com.cn"), which would reach every site under it: only a host that is
      // itself such a name may set a cookie for itself alone.
      const bool suffix = !IsIpAddress(domain) && IsPublicSuffix(domain);
      if (suffix && domain != cookie.domain) return false;
      cookie.host_only = suffix || IsIpAddress(domain);
      cookie.domain = std::move(domain);
    } else if (key == "path") {
      if (!value.empty() && value.front() == '/') cookie.path = std::string(value);
    } else if (key == "expires") {
      if (!cookie.expires) cookie.expires = ParseExpires(value);
    } else if (key == "max-age") {
      if (auto parsed = ParseMaxAge(value)) max_age = parsed;
    } else if (key == "secure") {
      cookie.secure = true;
    }
  }
  if (max_age) cookie.expires = max_age;

  std::lock_guard lock(mutex_);
  auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path &&
           c.host_only == cookie.host_only;
  });
  const bool expired = cookie.expires && *cookie.expires <= NowSeconds();
  if (same != cookies_.end()) {
    if (expired) {
      cookies_.erase(same);
      return true;
    }
    cookie.serial = same->serial;
    *same = std::move(cookie);
    return true;
  }
  if (expired) return true;
  cookie.serial = next_serial_++;
  cookies_.push_back(std::move(cookie));
  return true;
}

std::string CookieStore::CookiesFor(const CookieOrigin& origin) const {
  const std::string host = Lower(origin.host);
  const std::string_view path =
      std::string_view(origin.path).substr(0, origin.path.find_first_of("?#"));
  const std::int64_t now = NowSeconds();
  std::vector<const Cookie*> matching;
  std::lock_guard lock(mutex_);
  for (const Cookie& cookie : cookies_) {
    if (cookie.expires && *cookie.expires <= now) continue;
    if (cookie.secure && !origin.secure) continue;
    if (cookie.host_only ? host != cookie.domain : !DomainMatches(host, cookie.domain)) continue;
    if (!PathMatches(path.empty() ? "/" : path, cookie.path)) continue;
    matching.push_back(&cookie);
  }
  // Longer paths first, then older cookies first.
  std::sort(matching.begin(), matching.end(), [](const Cookie* a, const Cookie* b) {
    if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
    return a->serial < b->serial;
  });
  // One cookie stored twice (the same name and value for two paths of the host) goes once.
  std::vector<std::string> items;
  for (const Cookie* cookie : matching) {
    std::string item = cookie->name.empty() ? cookie->value : cookie->name + "=" + cookie->value;
    if (std::find(items.begin(), items.end(), item) == items.end())
      items.push_back(std::move(item));
  }
  std::string header;
  for (const std::string& item : items) {
    if (!header.empty()) header += "; ";
    header += item;
  }
  return header;
}

void CookieStore::Clear() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

namespace {

std::optional<CookieOrigin> ParseOrigin(std::string_view url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return std::nullopt;
  const std::string text(url);
  std::optional<CookieOrigin> origin;
  char* scheme = nullptr;
  char* host = nullptr;
  char* path = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
    const std::string lower_scheme = Lower(scheme);
    if (lower_scheme == "http" || lower_scheme == "https") {
      origin = CookieOrigin{.secure = lower_scheme == "https", .host = Lower(host), .path = path};
    }
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(path);
  curl_url_cleanup(parsed);
  return origin;
}

// Bytes the address parser refuses anywhere in an address.
bool RefusedByParser(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

}  // namespace

std::optional<CookieOrigin> CookieOriginOf(std::string_view url) {
  // Scheme, host and path end where the query or the fragment begins, so the rest, once the
  // parser would take it, does not change the origin. A run's result addresses differ only
  // there: the origin of the last one serves the next without parsing a long query again.
  const std::size_t rest = url.find_first_of("?#");
  if (rest == std::string_view::npos || RefusedByParser(url.substr(rest)) ||
      url.size() >= kLongestParsedAddress) {
    return ParseOrigin(url);
  }
  struct Last {
    std::string front;
    std::optional<CookieOrigin> origin;
  };
  thread_local Last last;
  const std::string_view front = url.substr(0, rest);
  if (last.front.empty() || last.front != front) {
    last.origin = ParseOrigin(front);
    last.front = front;
  }
  return last.origin;
}

}  // namespace platform::net
