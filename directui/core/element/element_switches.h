#pragma once

namespace directui {

// What SetVisible and SetDisabled take and answer.
inline constexpr int kHidden = 0;
inline constexpr int kShown = 1;
inline constexpr int kEnabled = 0;
inline constexpr int kDisabled = 1;

}  // namespace directui
