#pragma once

#include <span>
#include <string>

#include "app/settings/query_settings.h"

namespace app {

// What a list's lines are under the chosen mode: auto makes a list pages when every line but
// blank and "#" ones is an http(s) address (IsPageAddress), and there is one; else keywords.
ListMode DecideListMode(ListMode chosen, std::span<const std::string> lines);

// Said on standard error (and shown in the window) when auto takes a list for pages.
inline constexpr char kPagesDecidedNotice[] =
    "every line is a page's address: checking whether each is indexed";

}  // namespace app
