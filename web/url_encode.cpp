/*
 * Percent-encodes text, passing it through GbkToUtf8 first when asUtf8 is set; keepAlphanumerics
 * leaves ASCII letters, digits, '-' and '.' as they are, otherwise every byte is encoded.
 */
#include "web/url_encode.h"

#include "platform/base/percent_encoding.h"
#include "web/code_page_text.h"

namespace web {
namespace {

bool KeptAsIs(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.';
}

bool KeptNone(unsigned char) {
  return false;
}

}  // namespace

std::string UrlEncode(std::string_view text, bool keepAlphanumerics, bool asUtf8) {
  if (text.empty()) return {};
  // `utf8` is a named local because `bytes` may view it and must not outlive it.
  const std::string utf8 = asUtf8 ? GbkToUtf8(text) : std::string();
  const std::string_view bytes = asUtf8 ? std::string_view(utf8) : text;
  return platform::PercentEncoded(bytes, keepAlphanumerics ? KeptAsIs : KeptNone);
}

}  // namespace web
