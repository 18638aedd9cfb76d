#include "app/cli/cli_input.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/keywords/keyword_file.h"

namespace app::cli {
namespace {

// Standard input when it is a pipe or a terminal: read to its end, up to the size the import
// takes, and cut at the first zero byte as the import cuts a file.
std::optional<std::string> ReadStream(int fd) {
  std::string text;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::fprintf(stderr, "shoulu: standard input cannot be read: %s\n", std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    if (text.size() > kKeywordFileLimit) {
      std::fprintf(stderr, "shoulu: standard input is larger than %llu MiB and is not read\n",
                   static_cast<unsigned long long>(kKeywordFileLimit >> 20));
      return std::nullopt;
    }
  }
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return text;
}

std::optional<std::string> ReadFile(const std::string& path, const std::string& shown) {
  KeywordFileText file = ReadKeywordFileText(path);
  switch (file.status) {
    case KeywordFileStatus::read:
      return std::move(file.text);
    case KeywordFileStatus::not_a_regular_file:
      std::fprintf(stderr, "shoulu: --input %s: not a regular file\n", shown.c_str());
      break;
    case KeywordFileStatus::unreadable:
      std::fprintf(stderr, "shoulu: --input %s: cannot be read: %s\n", shown.c_str(),
                   std::strerror(errno != 0 ? errno : ENOENT));
      break;
    case KeywordFileStatus::too_large:
      break;  // said already
  }
  return std::nullopt;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

std::optional<CliInput> ReadCliInput(const std::string& path) {
  std::optional<std::string> text;
  if (path == "-") {
    // Standard input redirected from a file is read as that file.
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
      text = ReadFile("/proc/self/fd/0", "-");
    } else {
      text = ReadStream(STDIN_FILENO);
    }
  } else {
    errno = 0;
    text = ReadFile(path, path);
  }
  if (!text) return std::nullopt;
  return CliInput{.keywords = KeywordsOfText(*text), .sha256 = Sha256Hex(*text)};
}

}  // namespace app::cli
