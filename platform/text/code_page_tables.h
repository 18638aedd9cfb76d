#pragma once

#include <cstddef>
#include <cstdint>

// What the ICU-based code-page routines and the traditional-to-simplified mapping give,
// character by character, written out at build time by tools/code_page_tables for the builds
// that have no ICU. Code page 936 stands for program text: GB18030 codes for what 936 lacks.
namespace platform::text::tables {

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kLastLead = 0xFE;
inline constexpr std::size_t kLeads = kLastLead - kFirstLead + 1;
inline constexpr std::size_t kPairs = kLeads * 0x100;
// Four-byte GB18030 characters of the basic plane: the first 39420 four-byte codes.
inline constexpr std::size_t kFourByteBmpCodes = 39420;
// An encoding table's marks for a character the code page has no code for: one that ends a
// text cut at the first such character, and one that is left out there instead (an invisible
// character such as a soft hyphen); both get the replacement otherwise.
inline constexpr std::uint32_t kNoCode = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoCodeLeftOut = 0xFFFFFFFE;

// The unit one byte gives where it stands alone (U+FFFD for a lead byte at the end).
extern const char16_t kGbkSingle[0x100];
extern const char16_t kBig5Single[0x100];
// The unit a lead byte (index (lead - kFirstLead) * 0x100 + second byte) and the byte after it
// give together; 0 when the lead byte gives its single unit and the second byte starts afresh.
extern const char16_t kGbkPairs[kPairs];
extern const char16_t kBig5Pairs[kPairs];
// The unit of each of the first kFourByteBmpCodes four-byte codes, in GB18030's order.
extern const char16_t kGbkFourByteBmp[kFourByteBmpCodes];
// Every character of the basic plane's bytes, big-endian in one number (one byte below 0x100,
// two below 0x10000, else four); kNoCode or kNoCodeLeftOut when the code page has none.
extern const std::uint32_t kGbkEncode[0x10000];
extern const std::uint32_t kBig5Encode[0x10000];

// The traditional-to-simplified mapping, character by character: pairs of code points (the
// traditional one, then the simplified one), sorted by the first, for the characters it changes.
extern const char32_t kSimplifiedOf[];
extern const std::size_t kSimplifiedOfCount;  // pairs

}  // namespace platform::text::tables
