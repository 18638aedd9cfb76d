/*
 * Chooses the engines a run asks for by matching the settings' names against the known engine
 * descriptions, and falls back to the engine named by kBaiduEngineName when that choice fails.
 */
#include "app/search/run_engines.h"

#include "app/search/engine_catalog.h"
#include "app/settings/settings_file.h"

namespace app {

std::vector<EngineDescription> RunEngines(const QuerySettings& settings,
                                          const std::function<void(const std::string&)>& report) {
  const std::vector<EngineDescription> known = KnownEngines();
  EngineChoice choice = ChooseEngines(known, settings.engines);
  if (choice.error.empty()) return std::move(choice.engines);
  // `report` may be empty; the fallback happens either way.
  if (report) {
    report(SettingsFilePath() + ": [query] engines = \"" + FormatQuerySetting(settings, "engines") +
           "\": " + choice.error + "; using baidu");
  }
  return ChooseEngines(known, {kBaiduEngineName}).engines;
}

}  // namespace app
