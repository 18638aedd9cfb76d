// Deciphers random hex texts, and enciphers random texts with random seeds and keys to decipher
// them again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/startup/hex_cipher.h"

// Any input is first deciphered as hex only to see that it does not crash; inputs shorter than 7
// bytes stop there. Six header bytes follow: key length 0 to 15, three salt bytes, the key byte,
// and a start of data[5] % 40 − 4, which runs from −4 to 35.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)app::DecipherHexText(input, "key");
  if (size < 7) return 0;

  const std::size_t keyLength = data[0] % 16;
  app::CipherSeed seed{.salt = {data[1], data[2], data[3]},
                       .keyByte = data[4],
                       .start = static_cast<std::int16_t>(data[5] % 40 - 4)};
  const std::string_view rest = input.substr(6);
  const std::string_view key = rest.substr(0, keyLength);
  const std::string_view plainBytes = rest.substr(key.size());
  // The plain text is cut at its first NUL.
  const std::string plain(plainBytes.substr(0, plainBytes.find('\0')));

  const std::string hex = app::EncipherText(plain, key, seed);
  // EncipherText must return empty exactly when the start does not fit: above 32, or positive and
  // past plain.size() + 4. For a 10-byte text, 14 fits and 15 does not. When it fits, deciphering
  // must give the text back.
  const bool startFits =
      seed.start <= 32 &&
      (seed.start <= 0 || static_cast<std::size_t>(seed.start) <= plain.size() + 4);
  if (hex.empty() != !startFits) std::abort();
  if (!hex.empty() && app::DecipherHexText(hex, key) != plain) std::abort();
  return 0;
}
