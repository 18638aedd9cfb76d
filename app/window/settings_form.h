#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/search/engine_description.h"
#include "app/settings/query_settings.h"
#include "platform/shell/child_wait.h"

namespace app {

// The form's fields' separator in zenity's answer: a character no setting holds.
inline constexpr char kFormSeparator[] = "\x1f";

// zenity's arguments for the query settings form: one field per key, its label showing the
// current value.
std::vector<std::string> SettingsFormArguments(const QuerySettings& current);

// The keys the person gave a value in the form's answer, with the values; an empty field
// keeps the current value and is left out.
std::vector<std::pair<std::string, std::string>> SettingsFormAnswer(std::string_view output);

// zenity's arguments for the list of engines to ask: one row each, checked when `current`
// names it, the current ones first in their order, then the others in `known`'s; the answer is
// the checked names, apart by ",".
std::vector<std::string> EngineChecklistArguments(const QuerySettings& current,
                                                  const std::vector<EngineDescription>& known);

// Shows the list of engines, then the form, for the settings file at `path`, and writes what
// the person gave, once both are answered. A value a key cannot take is refused with a message
// (and the rest written); no engine checked keeps the current ones, with a message; a cancel of
// either changes nothing. True when the file was written.
bool EditQuerySettings(const std::string& path, const platform::shell::ChildWait& wait);

// "查询设置…": the form for the program's settings file, the window kept painting meanwhile.
void OnQuerySettingsItem();

// Asks for a proxy list with the desktop's file dialog and saves it as proxy_file in the
// settings file at `path`. A list that cannot be used (a bad line, no egress) is not saved; the
// person is told why, never shown the lines themselves. True when saved.
bool ChooseProxyList(const std::string& path, const platform::shell::ChildWait& wait);

// "代理列表…": ChooseProxyList for the program's settings file.
void OnProxyListItem();

}  // namespace app
