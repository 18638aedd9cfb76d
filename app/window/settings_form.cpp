/*
 * Builds zenity command lines for the query settings, runs them as child processes and turns their
 * answers into writes to the settings file. EditQuerySettings asks two dialogs in order: first the
 * engine checklist, then the form of the remaining keys. Only after both are answered does it
 * check each value against a copy of the current settings and write the accepted ones in one call.
 * Refused values are gathered into one text, shown on standard error and in a zenity warning.
 * ChooseProxyList takes a file from the desktop's dialog and saves its path only when the file
 * reads as an egress list without a problem.
 */
#include "app/window/settings_form.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/query/egress_list.h"
#include "app/query/query_run_controller.h"
#include "app/search/engine_catalog.h"
#include "app/settings/settings_file.h"
#include "app/startup/globals.h"
#include "app/window/engine_columns.h"
#include "platform/shell/child_process.h"
#include "platform/shell/file_dialog.h"
#include "platform/shell/program_search.h"

namespace app {
namespace {

// The field of each key with its current value.
std::string FieldLabel(std::string_view key, const std::string& value) {
  // Each label carries the current value because an empty field keeps that value and the field
  // itself cannot show it.
  if (key == "cooldown") return "被拦截后的冷却秒数（当前 " + value + "）";
  if (key == "max_blocks") return "连续被拦截几次后暂停（当前 " + value + "）";
  if (key == "delay") return "两次查询间隔秒数，如 2.5、3-7 或 自动（当前 " + value + "）";
  if (key == "template") return "查询模板，{keyword} 为关键词（当前 " + value + "）";
  // A key without a label of its own still gets a field, named by the key itself.
  return std::string(key) + "（当前 " + value + "）";
}

// The keys the form has a field for: the engines are checked in a list of their own before it,
// the proxy list is a file chosen by a file dialog of its own ("代理列表…").
std::vector<std::string_view> FormKeys() {
  // SettingsFormArguments and SettingsFormAnswer both walk this list in the same order. A field's
  // answer is matched to its key only by that position, so the two must read the same list.
  std::vector<std::string_view> keys = QuerySettingKeys();
  std::erase(keys, std::string_view("engines"));
  std::erase(keys, std::string_view("proxy_file"));
  // A guard and a bound few ever change; the settings file holds them.
  std::erase(keys, std::string_view("layout_guard"));
  std::erase(keys, std::string_view("pages_kept_mb"));
  // The list itself shows what it is; auto decides, the settings file can say otherwise.
  std::erase(keys, std::string_view("mode"));
  return keys;
}

// Runs zenity with `arguments`: its answer, or none when it was cancelled or could not run.
std::optional<std::string> AskZenity(const std::string& zenity,
                                     const std::vector<std::string>& arguments,
                                     const platform::shell::ChildWait& wait) {
  std::unique_ptr<platform::shell::ChildProcess> dialog =
      platform::shell::ChildProcess::Start(zenity, arguments);
  // A zenity that could not start counts the same as a cancel.
  if (!dialog) return std::nullopt;
  // The wait keeps the window handling messages while zenity is open. When the wait gives up, the
  // dialog is terminated and treated as cancelled.
  if (!wait(dialog->ended())) {
    dialog->terminate();
    return std::nullopt;
  }
  // The process is waited for before its exit status and output are read.
  dialog->wait();
  // zenity exits with a non-zero status on Cancel or when the dialog is closed, so any non-zero
  // status means no answer.
  if (dialog->exit_status() != 0) return std::nullopt;
  return dialog->output();
}

// The engines the person checked as the setting's value; none when nothing was checked or the
// choice cannot be taken (said in `refused`).
std::optional<std::string> CheckedEngines(std::string_view answer,
                                          const std::vector<EngineDescription>& known,
                                          const QuerySettings& current, std::string& refused) {
  while (answer.ends_with('\n')) answer.remove_suffix(1);
  const std::vector<std::string> names = EngineNames(answer);
  // Clearing every box keeps the current engines; the refusal line names them.
  if (names.empty()) {
    refused +=
        "engines: 至少要选一个搜索引擎，仍用 " + FormatQuerySetting(current, "engines") + "\n";
    return std::nullopt;
  }
  const EngineChoice choice = ChooseEngines(known, names);
  // A single name that ChooseEngines refuses refuses the whole choice, not just that name.
  if (!choice.error.empty()) {
    refused += "engines = \"" + std::string(answer) + "\" " + choice.error + "\n";
    return std::nullopt;
  }
  // The names are joined in choice.engines' order, so "a" then "b" gives "a,b". This is the same
  // form that EditQuerySettings compares with FormatQuerySetting.
  std::string value;
  for (const EngineDescription& engine : choice.engines) {
    value += (value.empty() ? "" : ",") + engine.name;
  }
  return value;
}

}  // namespace

std::vector<std::string> EngineChecklistArguments(const QuerySettings& current,
                                                  const std::vector<EngineDescription>& known) {
  // Column 2 is hidden but printed, so the person sees the titles while zenity answers with the
  // engine names, joined by ",".
  std::vector<std::string> arguments{"--list",
                                     "--checklist",
                                     "--title=查询设置",
                                     "--text=要查询的搜索引擎（至少选一个）",
                                     "--column=查询",
                                     "--column=name",
                                     "--column=搜索引擎",
                                     "--hide-column=2",
                                     "--print-column=2",
                                     "--separator=,"};
  // The current engines come first, in current.engines' order, and `chosen` counts them so that
  // exactly those rows start checked. A current name missing from `known` adds no row.
  std::vector<const EngineDescription*> rows;
  for (const std::string& name : current.engines) {
    for (const EngineDescription& engine : known) {
      if (engine.name == name) rows.push_back(&engine);
    }
  }
  const std::size_t chosen = rows.size();
  // The other engines are matched by address, so each engine in `known` gets one row. For example,
  // known {a,b,c} and current {c,a} give the rows c TRUE, a TRUE, b FALSE.
  for (const EngineDescription& engine : known) {
    if (std::find(rows.begin(), rows.end(), &engine) == rows.end()) rows.push_back(&engine);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    arguments.emplace_back(i < chosen ? "TRUE" : "FALSE");
    arguments.push_back(rows[i]->name);
    arguments.push_back(rows[i]->title);
  }
  return arguments;
}

std::vector<std::string> SettingsFormArguments(const QuerySettings& current) {
  // kFormSeparator is also zenity's separator, so SettingsFormAnswer can split the answer on the
  // same character.
  std::vector<std::string> arguments{"--forms", "--title=查询设置", "--text=留空的项保持当前值",
                                     std::string("--separator=") + kFormSeparator};
  for (const std::string_view key : FormKeys()) {
    arguments.push_back("--add-entry=" + FieldLabel(key, FormatQuerySetting(current, key)));
  }
  return arguments;
}

std::vector<std::pair<std::string, std::string>> SettingsFormAnswer(std::string_view output) {
  // Only the single newline that ends zenity's output is dropped.
  if (output.ends_with('\n')) output.remove_suffix(1);
  std::vector<std::pair<std::string, std::string>> given;
  // For keys cooldown, max_blocks and delay, the answer "\x1f3\x1f" gives only max_blocks = "3".
  // cooldown's field is empty, and delay's empty text comes after the last separator.
  for (const std::string_view key : FormKeys()) {
    const std::size_t end = output.find(kFormSeparator);
    const std::string_view value = output.substr(0, end);
    if (!value.empty()) given.emplace_back(key, value);
    // An answer with fewer separators than keys ends the walk; the keys after it count as not
    // given.
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return given;
}

bool EditQuerySettings(const std::string& path, const platform::shell::ChildWait& wait) {
  const std::optional<std::string> zenity = platform::shell::FindProgram("zenity");
  if (!zenity) {
    std::fprintf(stderr, "shoulu: the settings form needs zenity, which is not installed\n");
    return false;
  }
  // Read errors are ignored here. `current` serves only for the labels, the checked rows and the
  // base that each value is checked against.
  const QuerySettings current = ReadQuerySettings(path, [](const std::string&) {});
  const std::vector<EngineDescription> known = KnownEngines();
  const std::optional<std::string> checked =
      AskZenity(*zenity, EngineChecklistArguments(current, known), wait);
  // A cancel of the checklist ends here, before the form is shown. A cancel of the form also drops
  // the checklist's answer, so nothing is written.
  if (!checked) return false;
  const std::optional<std::string> form = AskZenity(*zenity, SettingsFormArguments(current), wait);
  if (!form) return false;

  std::vector<std::pair<std::string, std::string>> accepted;
  std::string refused;
  // The engines go into the write only when they differ from the current value, so an unchanged
  // checklist on its own writes nothing.
  if (const std::optional<std::string> engines = CheckedEngines(*checked, known, current, refused);
      engines && *engines != FormatQuerySetting(current, "engines")) {
    accepted.emplace_back("engines", *engines);
  }
  for (auto& [key, value] : SettingsFormAnswer(*form)) {
    // Each value is tried on a fresh copy of `current`, so its check sees none of the form's other
    // answers. Only a refusal's message is kept from it.
    QuerySettings check = current;
    if (std::optional<std::string> problem = ApplyQuerySetting(check, key, value)) {
      refused += key + " = \"" + value + "\" " + *problem + "\n";
    } else {
      accepted.emplace_back(key, value);
    }
  }
  std::string error;
  // With nothing accepted, the file is not touched and the result is false.
  const bool written = !accepted.empty() && WriteQuerySettings(path, accepted, error);
  if (!error.empty()) refused += error + "\n";
  // The warning is shown even when the other values were written.
  if (!refused.empty()) {
    std::fprintf(stderr, "shoulu: %s: %s", path.c_str(), refused.c_str());
    if (auto notice = platform::shell::ChildProcess::Start(
            *zenity,
            {"--warning", "--title=查询设置", "--no-markup", "--text=未保存：\n" + refused})) {
      // The warning's answer is not used; it is only waited for, and terminated when the wait
      // gives up.
      if (!wait(notice->ended())) notice->terminate();
    }
  }
  return written;
}

bool ChooseProxyList(const std::string& path, const platform::shell::ChildWait& wait) {
  const QuerySettings current = ReadQuerySettings(path, [](const std::string&) {});
  std::string folder;
  // The dialog opens in the folder of the current proxy_file, up to its last '/'. A value without
  // '/' leaves the folder empty.
  if (const std::size_t slash = current.proxy_file.rfind('/'); slash != std::string::npos) {
    folder = current.proxy_file.substr(0, slash);
  }
  const std::optional<std::string> chosen = platform::shell::ShowOpenFileDialog(
      {.title = "代理列表",
       .filters = {{.name = "代理列表", .patterns = {"*.txt", "*.list"}},
                   {.name = "所有文件", .patterns = {"*"}}},
       .initial_folder = folder},
      wait);
  if (!chosen) return false;
  // The chosen file is read before anything is saved, so a list with a problem never reaches the
  // settings file.
  const EgressListRead list = ReadEgressList(*chosen);
  std::string refused = list.problem;
  std::string error;
  // A failed write replaces the message with the settings path and its error.
  if (refused.empty() && !WriteQuerySettings(path, {{"proxy_file", *chosen}}, error)) {
    refused = path + ": " + error;
  }
  if (refused.empty()) return true;
  std::fprintf(stderr, "shoulu: %s; the proxy list was not saved\n", refused.c_str());
  // Without zenity, the refusal is only the line on standard error.
  if (const std::optional<std::string> zenity = platform::shell::FindProgram("zenity")) {
    if (auto notice = platform::shell::ChildProcess::Start(
            *zenity,
            {"--warning", "--title=代理列表", "--no-markup", "--text=未保存：\n" + refused})) {
      if (!wait(notice->ended())) notice->terminate();
    }
  }
  return false;
}

void OnProxyListItem() {
  // Before the desktop exists, the item does nothing.
  if (ProgramDesktop == nullptr) return;
  ChooseProxyList(SettingsFilePath(), platform::shell::ModalMessageWait(*ProgramDesktop));
}

void OnQuerySettingsItem() {
  if (ProgramDesktop == nullptr) return;
  if (!EditQuerySettings(SettingsFilePath(), platform::shell::ModalMessageWait(*ProgramDesktop))) {
    return;
  }
  // The list shows the engines now chosen at once; a run going on keeps its own until it ends.
  if (!QueryRuns || !QueryRuns->Running()) ShowChosenEngineColumns();
}

}  // namespace app
