#include "app/pages/kept_page.h"

#include <zstd.h>

#include <memory>

namespace app {
namespace {

// "SHLPAGE" and the format's version: a file of another kind, or of a later format, is told
// apart before anything is unpacked.
constexpr std::string_view kMagic("SHLPAGE\x01", 8);
// zstd's default level: on pages of text the fastest levels take as long and pack less.
constexpr int kCompressionLevel = 3;

void PutNumber(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size());
  out.append(text);
}

// Reads the fields back in order; any read past the end marks the whole record bad.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : rest_(bytes) {}

  std::uint64_t Number() {
    if (rest_.size() < 8) {
      bad_ = true;
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(rest_[i])) << (8 * i);
    }
    rest_.remove_prefix(8);
    return value;
  }

  std::string Text() {
    const std::uint64_t size = Number();
    if (bad_ || size > rest_.size()) {
      bad_ = true;
      return {};
    }
    std::string text(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return text;
  }

  bool bad() const { return bad_; }
  bool at_end() const { return rest_.empty(); }

 private:
  std::string_view rest_;
  bool bad_ = false;
};

}  // namespace

std::string EncodeKeptPage(const KeptPage& page) {
  std::string fields;
  fields.reserve(page.body.size() + page.headers.size() + 1024);
  PutNumber(fields, static_cast<std::uint64_t>(page.run));
  PutNumber(fields, static_cast<std::uint64_t>(page.row));
  PutText(fields, page.engine);
  PutText(fields, page.asked_address);
  PutText(fields, page.final_address);
  PutNumber(fields, page.redirects.size());
  for (const std::string& redirect : page.redirects) PutText(fields, redirect);
  PutNumber(fields, static_cast<std::uint64_t>(page.http_status));
  PutNumber(fields, static_cast<std::uint64_t>(page.answered_unix_ms));
  PutNumber(fields, static_cast<std::uint64_t>(page.outcome));
  PutText(fields, page.count);
  PutText(fields, page.headers);
  PutText(fields, page.body);

  std::string file(kMagic);
  const std::size_t bound = ZSTD_compressBound(fields.size());
  file.resize(kMagic.size() + bound);
  // One context a thread, made once: making one costs more than packing a small page.
  thread_local const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context = [] {
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> made(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (made) {
      ZSTD_CCtx_setParameter(made.get(), ZSTD_c_compressionLevel, kCompressionLevel);
      // The frame's checksum tells a damaged file from a page that merely reads oddly.
      ZSTD_CCtx_setParameter(made.get(), ZSTD_c_checksumFlag, 1);
    }
    return made;
  }();
  if (!context) return {};
  const std::size_t packed = ZSTD_compress2(context.get(), file.data() + kMagic.size(), bound,
                                            fields.data(), fields.size());
  // Only a bound too small fails here, and ZSTD_compressBound rules that out.
  if (ZSTD_isError(packed)) return {};
  file.resize(kMagic.size() + packed);
  return file;
}

KeptPageRead DecodeKeptPage(std::string_view bytes) {
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
    return {.error = "not a kept page"};
  }
  bytes.remove_prefix(kMagic.size());
  const unsigned long long size = ZSTD_getFrameContentSize(bytes.data(), bytes.size());
  if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) {
    return {.error = "damaged (no whole compressed frame)"};
  }
  if (size > kMostKeptPageBytes) return {.error = "damaged (says it holds too much)"};
  std::string fields(static_cast<std::size_t>(size), '\0');
  const std::size_t unpacked =
      ZSTD_decompress(fields.data(), fields.size(), bytes.data(), bytes.size());
  if (ZSTD_isError(unpacked)) {
    return {.error = std::string("damaged or cut short (") + ZSTD_getErrorName(unpacked) + ")"};
  }
  if (unpacked != fields.size()) return {.error = "cut short"};

  FieldReader reader(fields);
  KeptPage page;
  page.run = static_cast<std::int64_t>(reader.Number());
  page.row = static_cast<int>(reader.Number());
  page.engine = reader.Text();
  page.asked_address = reader.Text();
  page.final_address = reader.Text();
  const std::uint64_t redirects = reader.Number();
  for (std::uint64_t i = 0; i < redirects && !reader.bad(); ++i) {
    page.redirects.push_back(reader.Text());
  }
  page.http_status = static_cast<int>(reader.Number());
  page.answered_unix_ms = static_cast<std::int64_t>(reader.Number());
  const std::uint64_t outcome = reader.Number();
  page.count = reader.Text();
  page.headers = reader.Text();
  page.body = reader.Text();
  if (reader.bad() || !reader.at_end()) return {.error = "damaged (its fields do not add up)"};
  if (outcome > static_cast<std::uint64_t>(kLastRowOutcome) || page.row < 1 || page.run < 1 ||
      page.engine.empty()) {
    return {.error = "damaged (a field out of range)"};
  }
  page.outcome = static_cast<RowOutcome>(outcome);
  return {.page = std::move(page)};
}

}  // namespace app
