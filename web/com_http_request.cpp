/*
 * Sends one synchronous HTTP request through a platform request object, which is either the
 * caller's or one created and owned for this call. Options go on in a fixed order: time-outs and
 * proxy before Open, then redirect and certificate options, then the header lines completed with
 * browser-like defaults, then the caller's cookie text, then the body. After the send, every
 * Set-Cookie spelling in the response headers is made uniform so the cookie lines can be found by
 * exact match. The cookies those lines set are merged into the caller's cookie text, and each
 * output the caller asked for is written.
 */
#include "web/com_http_request.h"

#include <climits>
#include <memory>

#include "web/cookie_merge.h"
#include "web/header_line.h"
#include "web/text_between.h"

namespace web {
namespace {

using platform::net::HttpRequest;

// Used when the time-out option is absent, zero, or negative other than -1.
constexpr int kDefaultTimeoutMs = 15'000;
constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

const char* VerbOf(std::optional<int> method) {
  switch (method.value_or(0)) {
    case 1:
      return "POST";
    case 2:
      return "HEAD";
    default:
      return "GET";
  }
}

// For example 30 gives 30000 and 0 or -5 gives 15000. 3000000 is above INT_MAX / 1000 (2147483),
// so it gives INT_MAX rather than overflowing the product.
int TimeoutMs(int seconds) {
  if (seconds <= 0) return kDefaultTimeoutMs;
  return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

// Only the ASCII space is trimmed, and a text of nothing but spaces gives an empty view.
std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // The length comes from the last non-space index: in "  ab " first is 2 and last is 3, so two
  // characters are kept.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Replaces every `word` in any ASCII letter case by `word` as written.
std::string NormaliseCase(std::string_view text, std::string_view word) {
  std::string out;
  out.reserve(text.size());
  // A match copies `word` as written and jumps past it, so the matched bytes are not scanned
  // again. For example "set-cookie: a=1" becomes "Set-Cookie: a=1". Only A to Z are folded.
  for (std::size_t i = 0; i < text.size();) {
    bool match = i + word.size() <= text.size();
    for (std::size_t k = 0; match && k < word.size(); ++k)
      match = LowerAscii(text[i + k]) == LowerAscii(word[k]);
    if (match) {
      out += word;
      i += word.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Keeps the text around each occurrence, so "Set-Cookie: a=1" without "Set-Cookie:" becomes "
// a=1"; the leading space is trimmed later by the caller.
std::string RemoveAll(std::string_view text, std::string_view word) {
  std::string out;
  for (std::size_t start = 0;;) {
    std::size_t found = text.find(word, start);
    // With no further match, substr(start, npos) takes the whole rest of the text.
    out += text.substr(start, found == std::string_view::npos ? found : found - start);
    if (found == std::string_view::npos) return out;
    start = found + word.size();
  }
}

// The browser-like defaults appended to the caller's header lines, each only when missing.
std::string CompleteHeaders(std::string headers, std::string_view url) {
  // Every presence test is a case-sensitive substring search, so "accept:" written in lower case
  // does not count and a second Accept line is added.
  if (headers.empty())
    headers = "Accept: */*";
  else if (headers.find("Accept:") == std::string::npos)
    headers += "\r\nAccept: */*";
  // The default Referer is the requested URL itself.
  if (headers.find("Referer:") == std::string::npos) headers += "\r\nReferer: " + std::string(url);
  if (headers.find("Accept-Language:") == std::string::npos)
    headers += "\r\nAccept-Language: zh-cn";
  if (headers.find("User-Agent:") == std::string::npos)
    headers += "\r\nUser-Agent: " + std::string(kUserAgent);
  if (headers.find("Content-Type:") == std::string::npos)
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
  return headers;
}

void SetHeaderLines(HttpRequest& request, std::string_view headers) {
  // A single line with no CRLF is set directly.
  if (headers.find("\r\n") == std::string_view::npos) {
    request.SetRequestHeader(HeaderName(headers), HeaderValue(headers));
    return;
  }
  // `<=` lets the text after the last CRLF be handled too. Empty lines from consecutive CRLFs are
  // skipped, and start = end + 2 passes the size to end the loop.
  for (std::size_t start = 0; start <= headers.size();) {
    std::size_t end = std::min(headers.find("\r\n", start), headers.size());
    std::string_view line = headers.substr(start, end - start);
    if (!line.empty()) request.SetRequestHeader(HeaderName(line), HeaderValue(line));
    start = end + 2;
  }
}

// "name=value" of every Set-Cookie line (already spelled so), joined by "; ".
std::string CookiesOf(std::string_view response_headers) {
  std::string cookies;
  for (std::size_t start = 0; start < response_headers.size();) {
    std::size_t end = std::min(response_headers.find("\r\n", start), response_headers.size());
    std::string_view line = response_headers.substr(start, end - start);
    start = end + 2;
    // Exact-case match: this depends on NormaliseCase having rewritten every spelling of the
    // header name.
    if (line.find("Set-Cookie") == std::string_view::npos) continue;
    std::string item = line.find(';') == std::string_view::npos
                           ? RemoveAll(line, "Set-Cookie:")
                           : TextBetween(line, "Set-Cookie:", ";");
    cookies += TrimSpaces(item);
    cookies += "; ";
  }
  // Drops the "; " left after the last item.
  if (!cookies.empty()) cookies.resize(cookies.size() - 2);
  return cookies;
}

}  // namespace

ByteBlock ComHttpRequest(std::string_view url, const ComHttpRequestOptions& options) {
  // `own` keeps a created request alive until return; a caller's object is never owned here.
  std::unique_ptr<HttpRequest> own;
  HttpRequest* request = options.requestObject;
  if (request == nullptr) {
    own = HttpRequest::Create();
    request = own.get();
  }
  // Returning here, before any option or output is used, leaves every caller variable untouched.
  if (request == nullptr) return {};

  const int timeout = options.timeoutSeconds.value_or(0);
  // -1 leaves the object's own time-outs; otherwise one value serves all four phases.
  if (timeout != -1) {
    const int ms = TimeoutMs(timeout);
    request->SetTimeouts(ms, ms, ms, ms);
  }
  const std::string proxy = options.proxy.value_or("");
  if (!proxy.empty()) {
    request->SetProxy(platform::net::ProxySetting::kNamed, proxy);
    const std::string user = options.proxyUser.value_or("");
    if (!user.empty())
      request->SetCredentials(user, options.proxyPassword.value_or(""),
                              options.credentialTarget.value_or(1));
  }
  request->Open(VerbOf(options.method), url, false);
  if (options.noRedirect.value_or(false))
    request->SetOption(platform::net::kOptionEnableRedirects, 0);
  // Certificates are verified, peer and name: the answer carries the run's form values and
  // cookie, which a stranger in the middle must not be able to choose.
  request->SetOption(platform::net::kOptionIgnoreCertificateErrors, 0);

  // The completed lines are written back, so the caller sees exactly what was sent.
  const std::string headers =
      CompleteHeaders(options.headers != nullptr ? *options.headers : std::string(), url);
  if (options.headers != nullptr) *options.headers = headers;
  std::string cookies = options.cookies != nullptr ? *options.cookies : std::string();
  if (!cookies.empty()) request->SetRequestHeader("Cookie", cookies);
  SetHeaderLines(*request, headers);

  // After Open, which would clear an abort that came before it.
  std::stop_callback abort_on_stop(options.stop, [request] { request->Abort(); });
  // Non-empty bodyBytes win; otherwise the text is sent, and an empty string when none was given.
  if (options.bodyBytes && !options.bodyBytes->empty())
    request->Send(std::span<const std::uint8_t>(*options.bodyBytes));
  else
    request->Send(options.bodyText.value_or(""));

  ByteBlock body = request->ResponseBody();
  const std::string response_headers =
      NormaliseCase(request->GetAllResponseHeaders(), "Set-Cookie");
  if (options.returnedHeaders != nullptr) *options.returnedHeaders = response_headers;
  if (options.status != nullptr) *options.status = request->Status();
  std::string returned = CookiesOf(response_headers);
  // MergeCookies rewrites both strings with spaces removed. Items just received replace stored
  // items of the same name, items ending in "=deleted" are dropped, and repeats are removed.
  MergeCookies(cookies, returned);
  if (options.returnedCookies != nullptr) *options.returnedCookies = returned;
  if (options.cookies != nullptr) *options.cookies = cookies;
  return body;
}

}  // namespace web
