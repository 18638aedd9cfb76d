#pragma once

#include <string>
#include <string_view>

namespace app {

// A result page (code page 936) that asks for the security check instead of showing results.
bool IsSecurityPage(std::string_view page);

// The announced count of a result page: the text between ">百度为您找到相关结果约" (or, without
// it, ">百度为您找到相关结果") and "个", thousands separators removed; empty without a marker.
std::string ResultCount(std::string_view page);

// The digits of a count as a page writes it ("1,234,567", "12 345", "<b>1,234</b>", "1.2万",
// "3亿", "1亿2,000万"): markup tags removed, then spaces and thousands separators; a number
// with 万 or 亿 is the whole number it means. Empty when anything else is left, when a decimal
// has no unit or does not make a whole number, or when units do not fall. Every engine reads
// its count by this one rule.
std::string CountDigits(std::string_view text);

}  // namespace app
