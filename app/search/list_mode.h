#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "app/settings/query_settings.h"

namespace app {

// What a list's lines are under the chosen mode: auto makes a list pages when every line but
// blank and "#" ones is an http(s) address (IsPageAddress), and there is one; else keywords.
ListMode DecideListMode(ListMode chosen, std::span<const std::string> lines);
// The same over `count` lines read one by one (from 0), stopping at the first keyword.
ListMode DecideListMode(ListMode chosen, std::size_t count,
                        const std::function<std::string(std::size_t)>& line_at);

// What a row is asked as: a page's address itself in a run over pages (a template would make it
// another query), else the keyword (code page 936) in the template.
std::string QueryOf(const QuerySettings& settings, const std::string& keyword);
// Whether a row is asked at all: in a run over pages only a page's address is (a blank line or a
// "#" note is left 未查询).
bool AsksRow(const QuerySettings& settings, const std::string& keyword);

// Said on standard error (and shown in the window) when auto takes a list for pages.
inline constexpr char kPagesDecidedNotice[] =
    "every line is a page's address: checking whether each is indexed";
inline constexpr char16_t kPagesListTitle[] = u"每行都是网址：查询各页是否收录";

}  // namespace app
