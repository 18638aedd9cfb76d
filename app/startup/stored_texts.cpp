/*
 * Deciphers the stored key text with the text key, then the given text with that key; an empty key
 * gives empty.
 */
#include "app/startup/stored_texts.h"

#include "app/startup/hex_cipher.h"

namespace app {

std::string DecipherStoredText(std::string_view storedHex) {
  const std::string key = DecipherHexText(kStoredKeyText, kStoredTextKey);
  if (key.empty()) return {};
  return DecipherHexText(storedHex, key);
}

}  // namespace app
