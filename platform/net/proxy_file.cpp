#include "platform/net/proxy_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "platform/base/percent_encoding.h"
#include "platform/base/text_trim.h"
#include "platform/net/host_characters.h"

namespace platform::net {
namespace {

std::string_view Trim(std::string_view text) {
  return platform::TrimBlanks(text, " \t\r");
}

bool IsV6Character(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
         c == '.';
}

bool IsPort(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && port >= 1 &&
         port <= 65535 && text.front() != '+';
}

bool KeptInCredentials(unsigned char c) {
  return IsHostCharacter(static_cast<char>(c)) || c == '~';
}

// "host:port" or "[v6]:port"; the host as an address writes it (brackets kept).
struct HostPort {
  std::string host;
  std::string port;
};

// Splits a host and port off the front of `text`; what follows the port is left in `rest`
// (starting at its ":"). nullopt with the reason when there is none.
std::optional<HostPort> TakeHostPort(std::string_view text, std::string_view& rest,
                                     std::string& reason) {
  HostPort parts;
  std::size_t host_end = 0;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    const std::string_view inside =
        close == std::string_view::npos ? std::string_view{} : text.substr(1, close - 1);
    if (inside.empty() || !std::all_of(inside.begin(), inside.end(), IsV6Character) ||
        inside.find(':') == std::string_view::npos) {
      reason = "an IPv6 address is written in brackets, e.g. [2001:db8::1]:8080";
      return std::nullopt;
    }
    parts.host = std::string(text.substr(0, close + 1));
    host_end = close + 1;
  } else {
    host_end = std::min(text.find(':'), text.size());
    const std::string_view host = text.substr(0, host_end);
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter)) {
      reason = "the host is missing or holds a character no host name has";
      return std::nullopt;
    }
    parts.host = std::string(host);
  }
  if (host_end >= text.size() || text[host_end] != ':') {
    reason = "the port is missing (host:port)";
    return std::nullopt;
  }
  const std::string_view after = text.substr(host_end + 1);
  const std::size_t port_end = std::min(after.find(':'), after.size());
  if (!IsPort(after.substr(0, port_end))) {
    reason = "the port is not a number from 1 to 65535";
    return std::nullopt;
  }
  parts.port = std::string(after.substr(0, port_end));
  rest = after.substr(port_end);
  return parts;
}

// Where the scheme of "scheme://…" ends; npos when the line does not start with one. Only
// letters, digits, "+", "-" and "." come before the "://", so a password of
// host:port:user:password may hold "://" itself.
std::size_t SchemeEnd(std::string_view line) {
  const std::size_t end = line.find("://");
  if (end == 0 || end == std::string_view::npos) return std::string_view::npos;
  const bool scheme =
      std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(end), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
      });
  return scheme ? end : std::string_view::npos;
}

// The server both clients are given, checked by the same parser they use.
std::optional<Egress> MakeEgress(std::string_view scheme, const HostPort& where,
                                 std::optional<std::string> user,
                                 std::optional<std::string> password, std::string& reason) {
  std::string proxy = std::string(scheme) + "://";
  if (user) {
    proxy += platform::PercentEncoded(*user, KeptInCredentials);
    if (password) proxy += ":" + platform::PercentEncoded(*password, KeptInCredentials);
    proxy += "@";
  }
  proxy += where.host + ":" + where.port;
  std::optional<ProxyServer> server = ParseProxyAddress(proxy, &reason);
  if (!server) return std::nullopt;
  Egress egress{.direct = false, .server = std::move(*server), .shown = {}, .proxy = proxy};
  egress.shown = ShownProxy(egress.server);
  return egress;
}

std::optional<Egress> ParseLine(std::string_view line, std::string& reason) {
  if (AsciiLower(line) == "direct") {
    return Egress{.direct = true, .server = {}, .shown = "direct", .proxy = {}};
  }
  if (line.find_first_of(" \t") != std::string_view::npos) {
    reason = "it holds a space";
    return std::nullopt;
  }
  const std::size_t scheme_end = SchemeEnd(line);
  if (scheme_end != std::string_view::npos) {
    const std::string scheme = AsciiLower(line.substr(0, scheme_end));
    static constexpr std::array kSchemes = {"http", "https", "socks5", "socks5h"};
    if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end()) {
      reason = "the scheme is not http, https, socks5 or socks5h";
      return std::nullopt;
    }
    std::string_view rest = line.substr(scheme_end + 3);
    std::optional<std::string> user;
    std::optional<std::string> password;
    // The password may hold an unencoded "@"; the host never does.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
      const std::string_view credentials = rest.substr(0, at);
      const std::size_t colon = credentials.find(':');
      user = platform::PercentDecoded(credentials.substr(0, colon));
      if (colon != std::string_view::npos)
        password = platform::PercentDecoded(credentials.substr(colon + 1));
      if (!user || user->empty() || (colon != std::string_view::npos && !password)) {
        reason = "the user is empty or a \"%\" is not followed by two hexadecimal digits";
        return std::nullopt;
      }
      rest = rest.substr(at + 1);
    }
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string_view after;
    const std::optional<HostPort> where = TakeHostPort(rest, after, reason);
    if (!where) return std::nullopt;
    if (!after.empty()) {
      reason = "nothing may follow the port of scheme://user:password@host:port";
      return std::nullopt;
    }
    return MakeEgress(scheme, *where, std::move(user), std::move(password), reason);
  }
  std::string_view after;
  const std::optional<HostPort> where = TakeHostPort(line, after, reason);
  if (!where) return std::nullopt;
  if (after.empty()) return MakeEgress("http", *where, std::nullopt, std::nullopt, reason);
  // ":user:password", the password everything after the user's ":".
  after.remove_prefix(1);
  const std::size_t colon = after.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    reason = "host:port:user:password needs a user and a password";
    return std::nullopt;
  }
  return MakeEgress("http", *where, std::string(after.substr(0, colon)),
                    std::string(after.substr(colon + 1)), reason);
}

}  // namespace

std::string ShownProxy(const ProxyServer& server) {
  std::string_view address = server.address;
  std::string shown;
  if (const std::size_t scheme_end = address.find("://"); scheme_end != std::string_view::npos) {
    if (address.substr(0, scheme_end) != "http")
      shown = std::string(address.substr(0, scheme_end + 3));
    address.remove_prefix(scheme_end + 3);
  }
  if (server.user) shown += *server.user + ":***@";
  shown += address;
  return shown;
}

ProxyFileContents ParseProxyFile(std::string_view text) {
  ProxyFileContents contents;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string reason;
    if (std::optional<Egress> egress = ParseLine(line, reason)) {
      contents.egresses.push_back(std::move(*egress));
    } else {
      contents.bad.push_back(BadProxyLine{.line = number, .reason = std::move(reason)});
    }
  }
  return contents;
}

std::string DescribeBadProxyLines(const std::vector<BadProxyLine>& bad) {
  std::string text;
  for (std::size_t i = 0; i < bad.size(); ++i) {
    if (i > 0) text += "; ";
    text += "line " + std::to_string(bad[i].line) + ": " + bad[i].reason;
  }
  return text;
}

}  // namespace platform::net
