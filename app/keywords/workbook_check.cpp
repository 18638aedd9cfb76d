/*
 * Reads a whole workbook into memory and walks its ZIP central directory from the end record. For
 * each entry it checks the local header and inflates the data to its recorded size. The content,
 * once trailing spaces and line ends are removed, must end in '>'. The sheet part must also be
 * present and end with its closing tag.
 */
#include "app/keywords/workbook_check.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace app {
namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::string_view kSheet = "xl/worksheets/sheet1.xml";

// Little-endian fields of the package; nothing is read past the end.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  // Written as count <= size - at so a large at or count cannot overflow a sum.
  bool has(std::size_t at, std::size_t count) const {
    return at <= data_.size() && count <= data_.size() - at;
  }
  // Little-endian: bytes 0x34 then 0x12 give 0x1234.
  std::uint32_t u16(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
  std::string_view view(std::size_t at, std::size_t count) const { return data_.substr(at, count); }
  std::size_t size() const { return data_.size(); }

 private:
  std::uint32_t byte(std::size_t at) const { return static_cast<unsigned char>(data_[at]); }
  std::string_view data_;
};

// A part's content: stored or deflated; nullopt when it does not inflate to `size` bytes.
std::optional<std::string> PartContent(std::string_view compressed, std::uint32_t method,
                                       std::uint32_t size) {
  if (method == 0) {
    if (compressed.size() != size) return std::nullopt;
    return std::string(compressed);
  }
  if (method != 8) return std::nullopt;
  // The buffer holds exactly the recorded size, so data that would inflate past it cannot reach
  // Z_STREAM_END and is refused.
  std::string content(size, '\0');
  z_stream stream{};
  // Negative window bits select raw deflate with no zlib header, as ZIP entries store it.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(content.data());
  stream.avail_out = static_cast<uInt>(content.size());
  const int result = inflate(&stream, Z_FINISH);
  // The total_out check also refuses a stream that ends short of the recorded size.
  const bool whole = result == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  if (!whole) return std::nullopt;
  return content;
}

std::string_view WithoutTrailingSpace(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

bool WorkbookIsComplete(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string data(std::istreambuf_iterator<char>(file), {});
  const Bytes bytes(data);
  if (bytes.size() < 22) return false;
  // The end record sits in the last 22 bytes (the library writes no archive comment).
  const std::size_t end = bytes.size() - 22;
  if (bytes.u32(end) != kEndOfDirectory) return false;
  // The end record keeps the entry count at offset 10 and the directory's start at 16.
  const std::uint32_t entries = bytes.u16(end + 10);
  std::size_t at = bytes.u32(end + 16);
  bool sheet_seen = false;
  for (std::uint32_t i = 0; i < entries; ++i) {
    if (!bytes.has(at, 46) || bytes.u32(at) != kDirectoryEntry) return false;
    const std::uint32_t method = bytes.u16(at + 10);
    const std::uint32_t compressed_size = bytes.u32(at + 20);
    const std::uint32_t size = bytes.u32(at + 24);
    const std::uint32_t name_length = bytes.u16(at + 28);
    const std::size_t local = bytes.u32(at + 42);
    if (!bytes.has(at + 46, name_length)) return false;
    const std::string_view name = bytes.view(at + 46, name_length);
    // Skips the name, the extra field and the comment, whose lengths sit at 28, 30 and 32, to
    // reach the next entry.
    at += 46 + name_length + bytes.u16(at + 30) + bytes.u16(at + 32);

    if (!bytes.has(local, 30) || bytes.u32(local) != kLocalHeader) return false;
    // The local header's own name and extra lengths decide where the data starts; they need not
    // match the directory's.
    const std::size_t start = local + 30 + bytes.u16(local + 26) + bytes.u16(local + 28);
    if (!bytes.has(start, compressed_size)) return false;
    const std::optional<std::string> content =
        PartContent(bytes.view(start, compressed_size), method, size);
    if (!content) return false;
    const std::string_view markup = WithoutTrailingSpace(*content);
    // Every part, not only the sheet, must end its markup; an empty part fails.
    if (markup.empty() || markup.back() != '>') return false;
    if (name == kSheet) {
      if (!markup.ends_with("</worksheet>")) return false;
      sheet_seen = true;
    }
  }
  return sheet_seen;
}

}  // namespace app
