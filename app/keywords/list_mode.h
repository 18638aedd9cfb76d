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

// Said on standard error (and shown in the window) when auto takes a list for pages.
inline constexpr char kPagesDecidedNotice[] =
    "every line is a page's address: checking whether each is indexed";
inline constexpr char16_t kPagesListTitle[] = u"每行都是网址：查询各页是否收录";

}  // namespace app
