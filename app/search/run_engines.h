#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/search/engine_description.h"
#include "app/settings/query_settings.h"

namespace app {

// The engines a run asks: the settings' names among the known engines. A name no engine file
// gives is reported (naming the settings file) and Baidu is asked instead.
std::vector<EngineDescription> RunEngines(const QuerySettings& settings,
                                          const std::function<void(const std::string&)>& report);

}  // namespace app
