#include "platform/net/proxy_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::net {
namespace {

struct LineCase {
  const char* line;
  bool direct;
  const char* address;  // as the clients are given it
  const char* user;     // null: none
  const char* password;
  const char* shown;
};

TEST(ProxyFile, EveryLineFormatIsOneEgress) {
  const LineCase cases[] = {
      {"direct", true, "", nullptr, nullptr, "direct"},
      {"DIRECT", true, "", nullptr, nullptr, "direct"},
      {"proxy.example:8080", false, "http://proxy.example:8080", nullptr, nullptr,
       "proxy.example:8080"},
      {"10.0.0.2:3128:alice:s3cret", false, "http://10.0.0.2:3128", "alice", "s3cret",
       "alice:***@10.0.0.2:3128"},
      // The first three ":" split; the rest, "@" included, is the password.
      {"10.0.0.2:3128:bob:pa:ss@w:rd", false, "http://10.0.0.2:3128", "bob", "pa:ss@w:rd",
       "bob:***@10.0.0.2:3128"},
      // A "://" after the first ":" is the password's own: only a scheme comes before one.
      {"10.0.0.2:3128:carl:pa://ss", false, "http://10.0.0.2:3128", "carl", "pa://ss",
       "carl:***@10.0.0.2:3128"},
      {"gate.example:8080:u:x+y.z-1://", false, "http://gate.example:8080", "u", "x+y.z-1://",
       "u:***@gate.example:8080"},
      {"[2001:db8::1]:8080", false, "http://[2001:db8::1]:8080", nullptr, nullptr,
       "[2001:db8::1]:8080"},
      {"[::1]:1080:carol:x:y", false, "http://[::1]:1080", "carol", "x:y", "carol:***@[::1]:1080"},
      {"http://dave:pw@gate.example:80", false, "http://gate.example:80", "dave", "pw",
       "dave:***@gate.example:80"},
      {"https://gate.example:443", false, "https://gate.example:443", nullptr, nullptr,
       "https://gate.example:443"},
      // Percent-decoded; an unencoded "@" in the password is taken up to the last "@".
      {"socks5://e%40x:p%3Aw@127.0.0.1:1080", false, "socks5://127.0.0.1:1080", "e@x", "p:w",
       "socks5://e@x:***@127.0.0.1:1080"},
      {"socks5h://frank:a@b:c@[::1]:9050", false, "socks5h://[::1]:9050", "frank", "a@b:c",
       "socks5h://frank:***@[::1]:9050"},
      {"SOCKS5://h.example:1080/", false, "socks5://h.example:1080", nullptr, nullptr,
       "socks5://h.example:1080"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const ProxyFileContents contents = ParseProxyFile(c.line);
    ASSERT_TRUE(contents.bad.empty()) << contents.bad.front().reason;
    ASSERT_EQ(contents.egresses.size(), 1u);
    const Egress& egress = contents.egresses.front();
    EXPECT_EQ(egress.direct, c.direct);
    EXPECT_EQ(egress.shown, c.shown);
    if (c.direct) {
      EXPECT_TRUE(egress.proxy.empty());
      continue;
    }
    EXPECT_EQ(egress.server.address, c.address);
    EXPECT_EQ(egress.server.user, c.user ? std::optional<std::string>(c.user) : std::nullopt);
    EXPECT_EQ(egress.server.password,
              c.password ? std::optional<std::string>(c.password) : std::nullopt);
    // What the clients parse from the egress's proxy text is the same server.
    const std::optional<ProxyServer> reparsed = ParseProxyAddress(egress.proxy);
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(*reparsed, egress.server);
    if (c.password != nullptr) {
      EXPECT_EQ(egress.shown.find(c.password), std::string::npos);
    }
  }
}

TEST(ProxyFile, BadLinesAreNamedByNumberAndNeverQuoted) {
  const std::string file =
      "\xEF\xBB\xBF# rented 2026-12\r\n"  // 1
      "\r\n"                              // 2
      "good.example:8080\r\n"             // 3
      "no-port.example\n"                 // 4
      "host:99999\n"                      // 5
      "host:80:useronly\n"                // 6
      "ftp://u:hunter2@host:21\n"         // 7
      "   # indented comment\n"           // 8
      "[2001:db8::1:8080\n"               // 9
      "socks5://u:hunter2@host:1080/x\n"  // 10
      "host name:80\n"                    // 11
      "http://%zz:pw@host:80\n"           // 12
      "  direct  \n"                      // 13
      "ho$t:80";                          // 14, no line end
  const ProxyFileContents contents = ParseProxyFile(file);
  ASSERT_EQ(contents.egresses.size(), 2u);
  EXPECT_EQ(contents.egresses[0].shown, "good.example:8080");
  EXPECT_TRUE(contents.egresses[1].direct);
  std::vector<int> numbers;
  for (const BadProxyLine& bad : contents.bad) numbers.push_back(bad.line);
  EXPECT_EQ(numbers, (std::vector<int>{4, 5, 6, 7, 9, 10, 11, 12, 14}));
  const std::string message = DescribeBadProxyLines(contents.bad);
  EXPECT_NE(message.find("line 4: the port is missing"), std::string::npos) << message;
  EXPECT_NE(message.find("line 14: "), std::string::npos) << message;
  EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
}

}  // namespace
}  // namespace platform::net
