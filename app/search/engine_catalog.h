#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/engine_description.h"
#include "app/search/search_engine.h"

namespace app {

// The engine a description stands for, starting its sessions from `home` (the description's
// own, or for Baidu the one SHOULU_SEARCH_HOME gives): Baidu its own engine with the file's
// markers and block signs, any other the file alone.
std::unique_ptr<SearchEngine> MakeSearchEngine(const EngineDescription& engine,
                                               const std::string& home);

// Names as the settings and the command line give them: separated by "," or spaces.
std::vector<std::string> EngineNames(std::string_view text);

// The most engines one run asks: a list row keeps each one's outcome in four bits of its
// 32-bit data value.
inline constexpr std::size_t kMostChosenEngines = 8;

// The chosen engines, in the order named (a name given twice counts once); `error` names a name
// no engine file gives, with those that are known, or says there are too many, and then nothing
// is chosen.
struct EngineChoice {
  std::vector<EngineDescription> engines{};
  std::string error{};
};
EngineChoice ChooseEngines(const std::vector<EngineDescription>& known,
                           const std::vector<std::string>& names);

}  // namespace app
