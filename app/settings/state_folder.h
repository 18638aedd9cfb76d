#pragma once

#include <filesystem>

namespace app {

// The folder of what the program keeps between runs (the journal, the kept pages, the learned
// paces): $XDG_STATE_HOME/shoulu, or ~/.local/state/shoulu when that is unset or relative.
std::filesystem::path StateFolder();

// Makes `folder` and each missing folder above it, every one for its owner alone (0700); false
// when one cannot be made.
bool MakePrivateFolders(const std::filesystem::path& folder);

}  // namespace app
