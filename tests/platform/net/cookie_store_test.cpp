#include "platform/net/cookie_store.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

CookieOrigin At(std::string host, std::string path = "/", bool secure = false) {
  return CookieOrigin{.secure = secure, .host = std::move(host), .path = std::move(path)};
}

TEST(CookieStore, SendsACookieWhereItsDomainPathAndSchemeAllow) {
  struct Case {
    std::string set_cookie;
    CookieOrigin from;
    CookieOrigin to;
    bool sent;
  };
  const Case cases[] = {
      {"a=1", At("h.test", "/dir/page"), At("h.test", "/dir/other"), true},
      {"a=1", At("h.test", "/dir/page"), At("h.test", "/"), false},  // default path /dir
      {"a=1", At("h.test"), At("sub.h.test"), false},                // host only
      {"a=1; Domain=.h.test", At("www.h.test"), At("sub.h.test"), true},
      {"a=1; Domain=h.test", At("h.test"), At("xh.test"), false},
      {"a=1; Path=/p", At("h.test"), At("h.test", "/p/q"), true},
      {"a=1; Path=/p", At("h.test"), At("h.test", "/pq"), false},
      {"a=1; Secure", At("h.test", "/", true), At("h.test"), false},
      {"a=1; Secure", At("h.test", "/", true), At("h.test", "/", true), true},
      {"a=1; Max-Age=3600", At("h.test"), At("H.TEST"), true},
      {"a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT", At("h.test"), At("h.test"), false},
      {"a=1; Max-Age=0", At("h.test"), At("h.test"), false},
      {"a=1; Domain=127.0.0.1", At("127.0.0.1"), At("127.0.0.1"), true},
  };
  for (const Case& c : cases) {
    CookieStore store;
    store.Receive(c.from, c.set_cookie);
    EXPECT_EQ(store.CookiesFor(c.to), c.sent ? "a=1" : "")
        << c.set_cookie << " to " << c.to.host << c.to.path;
  }
}

TEST(CookieStore, RefusesCookiesOfOtherDomainsAndEmptyOnes) {
  CookieStore store;
  EXPECT_FALSE(store.Receive(At("h.test"), "a=1; Domain=other.test"));
  EXPECT_FALSE(store.Receive(At("1.2.3.4"), "a=1; Domain=2.3.4"));
  EXPECT_FALSE(store.Receive(At("h.test"), " ; Path=/"));
  EXPECT_EQ(store.CookiesFor(At("other.test")), "");
  EXPECT_EQ(store.CookiesFor(At("2.3.4")), "");
}

// A Domain that is a public suffix would reach every site registered under it: refused from a
// host under it, and kept for the host alone when the host is that very name.
TEST(CookieStore, APublicSuffixDomainReachesNoOtherSite) {
  struct Case {
    std::string set_cookie;
    std::string from;
    bool received;
    std::string to;  // another host under the same suffix
    bool sent;
  };
  const Case cases[] = {
      {"a=1; Domain=.com.cn", "www.shop.com.cn", false, "www.other.com.cn", false},
      {"a=1; Domain=com", "www.shop.com", false, "other.com", false},
      {"a=1; Domain=github.io", "me.github.io", false, "you.github.io", false},  // a private one
      {"a=1; Domain=test", "h.test", false, "x.test", false},  // one label: always a suffix
      {"a=1; Domain=com.cn", "com.cn", true, "shop.com.cn", false},
      {"a=1; Domain=shop.com.cn", "www.shop.com.cn", true, "img.shop.com.cn", true},
      {"a=1; Domain=.baidu.com", "www.baidu.com", true, "m.baidu.com", true},
  };
  for (const Case& c : cases) {
    CookieStore store;
    EXPECT_EQ(store.Receive(At(c.from), c.set_cookie), c.received) << c.set_cookie;
    EXPECT_EQ(store.CookiesFor(At(c.from)), c.received ? "a=1" : "") << c.set_cookie;
    EXPECT_EQ(store.CookiesFor(At(c.to)), c.sent ? "a=1" : "") << c.set_cookie << " to " << c.to;
  }
}

TEST(CookieStore, ANewValueReplacesItsNamesakeAndAnExpiredOneRemovesIt) {
  CookieStore store;
  store.Receive(At("h.test"), "a=1");
  store.Receive(At("h.test"), "b=2");
  store.Receive(At("h.test"), "a=3");
  EXPECT_EQ(store.CookiesFor(At("h.test")), "a=3; b=2") << "a keeps its place";
  store.Receive(At("h.test"), "a=; Max-Age=-1");
  EXPECT_EQ(store.CookiesFor(At("h.test")), "b=2");
  store.Receive(At("h.test"), "c=4; Path=/x");
  EXPECT_EQ(store.CookiesFor(At("h.test", "/x/y")), "c=4; b=2") << "longer paths first";
  store.Clear();
  EXPECT_EQ(store.CookiesFor(At("h.test")), "");
}

// Far-future expiry times stay whole seconds: neither a huge Max-Age nor a date beyond what a
// clock's finer ticks can hold may overflow into the past.
TEST(CookieStore, AFarFutureExpiryKeepsTheCookie) {
  const std::string lasting[] = {
      "a=1; Max-Age=99999999999",
      "a=1; Max-Age=999999999999999999999999999999",
      "a=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT",
      "a=1; Expires=Thu, 01 Jan 2300 00:00:00 GMT",
      "a=1; Expires=Sat, 01 Jan 10000 00:00:00 GMT",
      "a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Max-Age=99999999999",
  };
  for (const std::string& set_cookie : lasting) {
    CookieStore store;
    EXPECT_TRUE(store.Receive(At("h.test"), set_cookie)) << set_cookie;
    EXPECT_EQ(store.CookiesFor(At("h.test")), "a=1") << set_cookie;
  }
  const std::string ended[] = {"a=1; Max-Age=-99999999999",
                               "a=1; Max-Age=-999999999999999999999999999999"};
  for (const std::string& set_cookie : ended) {
    CookieStore store;
    store.Receive(At("h.test"), "a=0");
    store.Receive(At("h.test"), set_cookie);
    EXPECT_EQ(store.CookiesFor(At("h.test")), "") << set_cookie;
  }
}

// One cookie stored for two paths of its host (the same name and value) goes out once; two
// values of one name both go, the deeper path's first.
TEST(CookieStore, TheSameCookieIsNeverSentTwice) {
  CookieStore store;
  store.Receive(At("h.test", "/a/b/page"), "s=1");
  store.Receive(At("h.test"), "s=1");
  EXPECT_EQ(store.CookiesFor(At("h.test", "/a/b/next")), "s=1");
  store.Receive(At("h.test"), "s=2");
  EXPECT_EQ(store.CookiesFor(At("h.test", "/a/b/next")), "s=1; s=2");
}

TEST(CookieOriginOf, SplitsHttpAddressesOnly) {
  const auto origin = CookieOriginOf("HTTPS://Host.Test:8443/a/b?c=1");
  ASSERT_TRUE(origin);
  EXPECT_TRUE(origin->secure);
  EXPECT_EQ(origin->host, "host.test");
  EXPECT_EQ(origin->path, "/a/b");
  EXPECT_FALSE(CookieOriginOf("ftp://host/"));
  EXPECT_FALSE(CookieOriginOf("no address"));
}

struct OriginCase {
  std::string url;
  std::optional<CookieOrigin> expected;
};

// In this order: an address after one with the same scheme, host and path but a query the
// parser refuses, or after one of another host, gets its own origin, not the one before.
TEST(CookieOriginOf, TakesTheOriginFromWhatComesBeforeTheQueryOrFragment) {
  const auto at = [](bool secure, std::string host, std::string path) {
    return std::optional(CookieOrigin{.secure = secure, .host = host, .path = path});
  };
  const OriginCase cases[] = {
      {"https://h.test/s?wd=1&rsv_pq=2", at(true, "h.test", "/s")},
      {"https://h.test/s?wd=2&rsv_pq=3", at(true, "h.test", "/s")},
      {"https://h.test/s?wd=a b", std::nullopt},
      {"https://h.test/s?wd=a\tb", std::nullopt},
      {"https://h.test/s?wd=\xE5\x85\xB3", at(true, "h.test", "/s")},
      {"https://Other.Test:8443/s?wd=1", at(true, "other.test", "/s")},
      {"http://h.test/p#f?x=1", at(false, "h.test", "/p")},
      {"http://h.test?x=1", at(false, "h.test", "/")},
      {"http://h.test/p?", at(false, "h.test", "/p")},
      {"ftp://h.test/p?x=1", std::nullopt},
      {"?x=1", std::nullopt},
  };
  for (const OriginCase& c : cases) {
    const std::optional<CookieOrigin> origin = CookieOriginOf(c.url);
    ASSERT_EQ(origin.has_value(), c.expected.has_value()) << c.url;
    if (!origin) continue;
    EXPECT_EQ(origin->secure, c.expected->secure) << c.url;
    EXPECT_EQ(origin->host, c.expected->host) << c.url;
    EXPECT_EQ(origin->path, c.expected->path) << c.url;
  }
}

}  // namespace
}  // namespace platform::net
