#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settings/query_settings.h"

namespace app {

// The user's configuration folder: $XDG_CONFIG_HOME, or ~/.config when it is not set (or not an
// absolute path).
std::string UserConfigFolder();

// The settings file: $XDG_CONFIG_HOME/shoulu/shoulu.ini, or ~/.config/shoulu/shoulu.ini when
// XDG_CONFIG_HOME is not set (or not an absolute path).
std::string SettingsFilePath();

// The keys of group [query], in the order a form shows them.
std::vector<std::string_view> QuerySettingKeys();

// Sets one key from its text. nullopt when it worked; else why the value is not taken (the
// settings unchanged). An unknown key is refused too.
std::optional<std::string> ApplyQuerySetting(QuerySettings& settings, std::string_view key,
                                             std::string_view value);
// A key's value as the file writes it ("300", "3-7", "site:{keyword}").
std::string FormatQuerySetting(const QuerySettings& settings, std::string_view key);

using SettingsReport = std::function<void(const std::string& line)>;

// Group [query] of the file at `path` over the defaults. A missing file is no problem; a file
// that cannot be read or parsed, a bad value or an unknown key is reported once (one line
// naming the file, the key and the value) and that key keeps its default.
QuerySettings ReadQuerySettings(const std::string& path, const SettingsReport& report);
// From SettingsFilePath(), reports on standard error.
QuerySettings ReadQuerySettings();

// Writes these keys' values into group [query] of the file, keeping its comments, its other
// groups and keys it does not know; through a temporary file renamed into place, the folder
// made when missing. False with a reason in `error` when it could not.
bool WriteQuerySettings(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& values,
                        std::string& error);

// Calls `visit` with each key of the group and its text, in the file's order. A missing file has
// none; false, with why in `error`, for a file that cannot be read.
using SettingVisit = std::function<void(const std::string& key, const std::string& value)>;
bool ReadSettingsGroup(const std::string& path, const std::string& group, const SettingVisit& visit,
                       std::string& error);

// WriteQuerySettings for any group of the file.
bool WriteSettingsGroup(const std::string& path, const std::string& group,
                        const std::vector<std::pair<std::string, std::string>>& values,
                        std::string& error);

// A setting's whole number from 0 to `most`, blanks round it allowed; none for anything else.
std::optional<int> WholeNumber(std::string_view text, int most);

}  // namespace app
