/*
 * Takes an http or https address apart with libcurl's URL parser and normalizes the parts so two
 * spellings of one page compare equal. Scheme and host are lower-cased, the scheme's default port
 * is filled in, a missing path becomes "/", and percent escapes in path and query are upper-cased.
 */
#include "platform/net/web_address.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace platform::net {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One part of a parsed address, empty when the address has none.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  std::string value;
  if (curl_url_get(url, part, &text, flags) == CURLUE_OK && text != nullptr) value = text;
  curl_free(text);
  return value;
}

std::string UpperEscapes(std::string text) {
  // Only a "%" with two characters after it is touched: "%2f" becomes "%2F", while a trailing "%a"
  // stays as it is.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '%') continue;
    for (std::size_t k = i + 1; k <= i + 2; ++k) {
      text[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
    }
  }
  return text;
}

std::string LowerAsciiText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::optional<WebAddressParts> ParseWebAddress(std::string_view address) {
  const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  const std::string text(address);
  // Tabs and line breaks are refused before libcurl sees the text.
  if (text.find_first_of("\r\n\t") != std::string::npos) return std::nullopt;
  // CURLU_URLENCODE makes libcurl percent-encode spaces and non-ASCII bytes in the stored parts.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
    return std::nullopt;
  }
  WebAddressParts parts;
  parts.scheme = LowerAsciiText(Part(url.get(), CURLUPART_SCHEME));
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
  parts.host = LowerAsciiText(Part(url.get(), CURLUPART_HOST));
  if (parts.host.empty()) return std::nullopt;
  const std::string port = Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  parts.port = port.empty() ? 0 : std::atoi(port.c_str());
  parts.path = UpperEscapes(Part(url.get(), CURLUPART_PATH));
  if (parts.path.empty()) parts.path = "/";
  parts.query = UpperEscapes(Part(url.get(), CURLUPART_QUERY));
  return parts;
}

}  // namespace platform::net
