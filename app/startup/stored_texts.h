#pragma once

#include <string>
#include <string_view>

namespace app {

// Texts the program keeps enciphered (see hex_cipher.h). The key text is itself enciphered with
// the nine-digit text key; every other stored text is enciphered with the key text.
inline constexpr std::string_view kStoredTextKey = "520917364";
inline constexpr std::string_view kStoredKeyText = "D42F48DBD2F3CFFA904EE995D8A6A2ECFED0A2";
// Holds the window title as a "title[" ... "]" field.
inline constexpr std::string_view kStoredBrandingText =
    "79E73C3AF4133E3CB9F7152DA199A49D660315FA898A13F82478FE82F8212D80914648561C3048";
// The contact addresses behind the window menu's links. They are enciphered at build time from
// the addresses the build was configured with (app/CMakeLists.txt); an empty one stays empty.
extern const std::string_view kStoredQqAddress;
extern const std::string_view kStoredWangwangAddress;
extern const std::string_view kStoredSiteAddress;

// Deciphers the key text with the text key, then `storedHex` with the key text; empty when
// either check fails.
std::string DecipherStoredText(std::string_view storedHex);

}  // namespace app
