/*
 * Turns engine descriptions into engines, and the user's names into the descriptions a run uses.
 * It gives an error when a name is unknown or when too many names are given.
 */
#include "app/search/engine_catalog.h"

#include <algorithm>

#include "app/search/baidu_engine.h"
#include "app/search/data_engine.h"

namespace app {

std::unique_ptr<SearchEngine> MakeSearchEngine(const EngineDescription& engine,
                                               const std::string& home) {
  if (engine.name == kBaiduEngineName) {
    // The file's block_markers become Baidu's security markers.
    return std::make_unique<BaiduEngine>(
        home, BlockSigns{.hosts = engine.block_hosts, .path_prefixes = engine.block_paths},
        BaiduMarkers{.count_before = engine.count_before,
                     .count_after = engine.count_after,
                     .zero = engine.zero_markers,
                     .security = engine.block_markers});
  }
  // A copy, so the caller's description keeps its own home.
  EngineDescription moved = engine;
  moved.home = home;
  return std::make_unique<DataEngine>(std::move(moved));
}

std::vector<std::string> EngineNames(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(", \t");
    // Separators side by side give empty items, which end == 0 skips: "a, b" yields "a" and "b".
    if (end != 0) names.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return names;
}

EngineChoice ChooseEngines(const std::vector<EngineDescription>& known,
                           const std::vector<std::string>& names) {
  EngineChoice choice;
  for (const std::string& name : names) {
    const auto found = std::find_if(known.begin(), known.end(),
                                    [&](const EngineDescription& e) { return e.name == name; });
    // The first unknown name ends the choice, listing the known names in the catalog's order.
    if (found == known.end()) {
      std::string names_known;
      for (const EngineDescription& engine : known) {
        names_known += (names_known.empty() ? "" : ", ") + engine.name;
      }
      return {.engines = {},
              .error = "no engine is named \"" + name + "\" (known: " + names_known + ")"};
    }
    const bool chosen = std::any_of(choice.engines.begin(), choice.engines.end(),
                                    [&](const EngineDescription& e) { return e.name == name; });
    if (!chosen) choice.engines.push_back(*found);
  }
  // An empty or all-separator name list chooses nothing and says so.
  if (choice.engines.empty()) choice.error = "no engine is named";
  // Duplicates are already dropped, so eight distinct names pass and nine fail.
  if (choice.engines.size() > kMostChosenEngines) {
    return {.engines = {},
            .error = "more than " + std::to_string(kMostChosenEngines) + " engines are named"};
  }
  return choice;
}

}  // namespace app
