/*
 * Cuts text out around markers. FindText finds a byte sequence at or after an offset, using memmem
 * where the C library has it. TextBetween finds the start marker from a 1-based position, then
 * searches for the end marker just past it and returns the bytes between. TextBefore returns
 * everything ahead of a marker and can match ASCII letters regardless of case.
 */
#include "web/text_between.h"

#include <string.h>

#include <algorithm>

namespace web {
namespace {

std::size_t SearchOffset(std::optional<int> startPosition) {
  const int position = startPosition.value_or(1);
  // Turns the 1-based position into an offset: absent, 0 or negative gives 0, and 5 gives 4.
  return position < 1 ? 0 : static_cast<std::size_t>(position - 1);
}

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view marker,
                                  std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), marker.begin(),
                  marker.end(), [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
  // An empty marker makes std::search return its start, so the answer is `from`; only a non-empty
  // marker that is not found maps to npos.
  if (found == text.end() && !marker.empty()) return std::string_view::npos;
  return static_cast<std::size_t>(found - text.begin());
}

}  // namespace

std::size_t FindText(std::string_view text, std::string_view part, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  if (part.empty()) return from;
  // If the part is longer than what remains, it cannot occur, so memmem is never reached: text
  // "abc", from 2, part "bc" gives npos.
  if (text.size() - from < part.size()) return std::string_view::npos;
#if defined(_WIN32)
  // Windows' C library has no memmem; the standard search gives the same position.
  return text.find(part, from);
#else
  const void* found = ::memmem(text.data() + from, text.size() - from, part.data(), part.size());
  if (found == nullptr) return std::string_view::npos;
  return static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
#endif
}

std::string TextBetween(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker, std::optional<int> startPosition) {
  if (text.empty()) return {};
  const std::size_t start = FindText(text, startMarker, SearchOffset(startPosition));
  if (start == std::string_view::npos) return {};
  const std::size_t contentStart = start + startMarker.size();
  const std::size_t end = FindText(text, endMarker, contentStart);
  // Adjacent markers leave nothing between: in "a[]b" with "[" and "]", contentStart and end are
  // both 2, so the result is empty.
  if (end == std::string_view::npos || end == contentStart) return {};
  return std::string(text.substr(contentStart, end - contentStart));
}

std::string TextBefore(std::string_view text, std::string_view marker,
                       std::optional<int> startPosition, std::optional<bool> ignoreCase) {
  const std::size_t from = SearchOffset(startPosition);
  const std::size_t found = ignoreCase.value_or(false) ? FindIgnoringAsciiCase(text, marker, from)
                                                       : FindText(text, marker, from);
  if (found == std::string_view::npos) return {};
  return std::string(text.substr(0, found));
}

}  // namespace web
