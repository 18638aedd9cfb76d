#include "platform/text/table_code_page.h"

#include <cstdint>
#include <optional>

#include "platform/text/code_page_tables.h"
#include "platform/text/gb_characters.h"

namespace platform::text::table {
namespace {

using Byte = unsigned char;

constexpr char16_t kReplacement = 0xFFFD;
// The four-byte codes of the supplementary planes start at 90 30 81 30.
constexpr std::uint32_t kFirstSupplementaryIndex = 189000;

bool IsProgramCodePage(int codePage) {
  return codePage == kCodePageAnsi || codePage == kCodePageGbk;
}

bool FitsLength(std::size_t length) {
  return length <= kLongestConvertedText;
}

void AppendCodePoint(char32_t code_point, std::u16string& out) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
    return;
  }
  code_point -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

// ---- double-byte code pages ----

struct DoubleByte {
  const char16_t* single;
  const char16_t* pairs;
  const std::uint32_t* encode;
};

const DoubleByte& TablesOf(int codePage) {
  static const DoubleByte gbk{tables::kGbkSingle, tables::kGbkPairs, tables::kGbkEncode};
  static const DoubleByte big5{tables::kBig5Single, tables::kBig5Pairs, tables::kBig5Encode};
  return codePage == kCodePageBig5 ? big5 : gbk;
}

// A lead byte and the byte after it make one character, or the lead byte stands for itself and
// the next byte starts afresh.
void AppendDoubleByte(const DoubleByte& page, std::string_view bytes, std::u16string& out) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<Byte>(bytes[at]);
    if (IsLeadByte(byte) && at + 1 < bytes.size()) {
      const auto second = static_cast<Byte>(bytes[at + 1]);
      const char16_t pair = page.pairs[(byte - tables::kFirstLead) * 0x100 + second];
      if (pair != 0) {
        out.push_back(pair);
        at += 2;
        continue;
      }
    }
    out.push_back(page.single[byte]);
    ++at;
  }
}

void AppendFourByte(std::string_view bytes, std::u16string& out) {
  const auto digit = [&](std::size_t i) { return static_cast<Byte>(bytes[i]) - 0x30u; };
  const auto lead = [&](std::size_t i) { return static_cast<Byte>(bytes[i]) - 0x81u; };
  const std::uint32_t index = ((lead(0) * 10 + digit(1)) * 126 + lead(2)) * 10 + digit(3);
  if (index < tables::kFourByteBmpCodes) {
    out.push_back(tables::kGbkFourByteBmp[index]);
  } else if (index >= kFirstSupplementaryIndex &&
             index - kFirstSupplementaryIndex <= 0x10FFFF - 0x10000) {
    AppendCodePoint(0x10000 + (index - kFirstSupplementaryIndex), out);
  } else {
    out.push_back(kReplacement);
  }
}

// Runs of 936 text decode as code page 936; four-byte characters by GB18030, found by the same
// walk over the text as everywhere else in the program.
std::u16string ProgramTextToUtf16(std::string_view bytes) {
  const DoubleByte& page = TablesOf(kCodePageGbk);
  std::u16string result;
  result.reserve(bytes.size() + 2);
  std::size_t run = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (!IsFourByteCharacterAt(bytes, at)) {
      at += CharacterLength(bytes, at);
      continue;
    }
    AppendDoubleByte(page, bytes.substr(run, at - run), result);
    AppendFourByte(bytes.substr(at, 4), result);
    at += 4;
    run = at;
  }
  AppendDoubleByte(page, bytes.substr(run), result);
  return result;
}

// ---- UTF-8 ----

// Each maximal part of an ill-formed sequence that could begin a well-formed one gives one
// U+FFFD, as the Unicode standard recommends.
std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string result;
  result.reserve(bytes.size());
  const std::size_t size = bytes.size();
  for (std::size_t at = 0; at < size;) {
    const auto lead = static_cast<Byte>(bytes[at]);
    if (lead < 0x80) {
      result.push_back(lead);
      ++at;
      continue;
    }
    std::size_t length = 0;
    Byte low = 0x80;
    Byte high = 0xBF;
    char32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code_point = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code_point = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0) {
      result.push_back(kReplacement);
      ++at;
      continue;
    }
    std::size_t taken = 1;
    for (; taken < length && at + taken < size; ++taken) {
      const auto next = static_cast<Byte>(bytes[at + taken]);
      if (next < low || next > high) break;
      code_point = code_point << 6 | (next & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    if (taken == length)
      AppendCodePoint(code_point, result);
    else
      result.push_back(kReplacement);
    at += taken;
  }
  return result;
}

void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code_point >> 6));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code_point >> 12));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code_point >> 18));
    out.push_back(static_cast<char>(0x80 | (code_point >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// ---- from UTF-16 ----

// The next code point of `text` at `at`, moving past it; nullopt for an unpaired surrogate.
std::optional<char32_t> NextCodePoint(std::u16string_view text, std::size_t& at) {
  const char16_t unit = text[at++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF) {
    const char16_t low = text[at++];
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
  }
  return std::nullopt;
}

void AppendCode(std::uint32_t code, std::string& out) {
  if (code > 0xFFFF) {
    out.push_back(static_cast<char>(code >> 24));
    out.push_back(static_cast<char>(code >> 16 & 0xFF));
  }
  if (code > 0xFF) out.push_back(static_cast<char>(code >> 8 & 0xFF));
  out.push_back(static_cast<char>(code & 0xFF));
}

// GB18030's four bytes for a character of the supplementary planes.
std::uint32_t SupplementaryGb18030(char32_t code_point) {
  std::uint32_t index = code_point - 0x10000 + kFirstSupplementaryIndex;
  const std::uint32_t b4 = 0x30 + index % 10;
  index /= 10;
  const std::uint32_t b3 = 0x81 + index % 126;
  index /= 126;
  const std::uint32_t b2 = 0x30 + index % 10;
  const std::uint32_t b1 = 0x81 + index / 10;
  return b1 << 24 | b2 << 16 | b3 << 8 | b4;
}

// Invisible characters of the supplementary planes, which a text cut at the first character
// the code page lacks leaves out instead (those of the basic plane are marked in the tables).
bool IsLeftOutSupplementary(char32_t code_point) {
  return (code_point >= 0x1BCA0 && code_point <= 0x1BCA3) ||
         (code_point >= 0x1D173 && code_point <= 0x1D17A) ||
         (code_point >= 0xE0000 && code_point <= 0xE0FFF);
}

// The bytes of one code point: kNoCode or kNoCodeLeftOut when the code page cannot hold it.
std::uint32_t CodeOf(int codePage, char32_t code_point) {
  if (code_point < 0x10000) return TablesOf(codePage).encode[code_point];
  if (IsProgramCodePage(codePage)) return SupplementaryGb18030(code_point);
  return IsLeftOutSupplementary(code_point) ? tables::kNoCodeLeftOut : tables::kNoCode;
}

}  // namespace

bool IsSupportedCodePage(int codePage) {
  return IsProgramCodePage(codePage) || codePage == kCodePageBig5 || codePage == kCodePageUtf8;
}

std::u16string ToUtf16(std::string_view bytes, int codePage) {
  if (!IsSupportedCodePage(codePage) || bytes.empty() || !FitsLength(bytes.size())) return {};
  if (IsProgramCodePage(codePage)) return ProgramTextToUtf16(bytes);
  if (codePage == kCodePageUtf8) return Utf8ToUtf16(bytes);
  std::u16string result;
  result.reserve(bytes.size());
  AppendDoubleByte(TablesOf(codePage), bytes, result);
  return result;
}

std::string FromUtf16(std::u16string_view text, int codePage, FromUtf16Options options) {
  if (!IsSupportedCodePage(codePage) || text.empty() || !FitsLength(text.size())) return {};
  const bool end_at_unmappable = options.unmappable == Unmappable::kEndText;
  std::string result;
  result.reserve(text.size() * 2);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> code_point = NextCodePoint(text, at);
    if (!code_point) {
      if (!end_at_unmappable) {
        if (codePage == kCodePageUtf8)
          AppendUtf8(kReplacement, result);
        else
          result.push_back('?');
        continue;
      }
      // A lone surrogate as the very last unit is taken for a character cut short, which fails
      // the whole text (in UTF-8 either half; elsewhere only a leading one).
      const bool last = at == text.size();
      const bool leading = text[start] <= 0xDBFF;
      if (last && (codePage == kCodePageUtf8 || leading)) return {};
      break;
    }
    if (codePage == kCodePageUtf8) {
      AppendUtf8(*code_point, result);
      continue;
    }
    const std::uint32_t code = CodeOf(codePage, *code_point);
    if (code != tables::kNoCode && code != tables::kNoCodeLeftOut) {
      AppendCode(code, result);
      continue;
    }
    if (!end_at_unmappable) {
      result.push_back('?');
    } else if (code == tables::kNoCode) {
      break;
    }
  }
  return result;
}

}  // namespace platform::text::table
