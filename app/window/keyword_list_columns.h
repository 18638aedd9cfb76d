#pragma once

namespace app {

// The keyword list's columns, counted from 1 as the list counts them.
inline constexpr int kIdColumn = 1;
inline constexpr int kKeywordColumn = 2;
inline constexpr int kCountColumn = 3;

}  // namespace app
