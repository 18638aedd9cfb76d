#pragma once

#include <string>
#include <string_view>

namespace app {

// The text a browser shows for a piece of a page: tags removed (a piece that begins inside a
// tag starts after its ">"), the common character references (&amp; &lt; &gt; &quot; &#39;
// &apos; &nbsp; and numeric ones) replaced by their characters in UTF-8, runs of blanks made
// one space, and the ends trimmed.
std::string ShownText(std::string_view html);

// An attribute's value as written in a page, its character references replaced ("&amp;" is
// the "&" it stands for); the ends trimmed.
std::string AttributeText(std::string_view value);

}  // namespace app
