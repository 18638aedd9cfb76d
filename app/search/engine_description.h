#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/result_items.h"

namespace app {

inline constexpr char kBaiduEngineName[] = "baidu";

// The text of an engine's pages.
enum class PageEncoding { utf8, gbk };

// One search engine as its file describes it, group [engine]. Texts are UTF-8.
struct EngineDescription {
  std::string name{};   // on the command line and in the settings
  std::string title{};  // the column's title
  std::string home{};   // the page a session starts from; empty: none is needed
  std::string query{};  // the result address, "{query}" standing for the encoded query
  PageEncoding encoding = PageEncoding::utf8;
  std::vector<std::string> count_before{};  // alternatives, tried in order
  std::string count_after{};
  std::vector<std::string> zero_markers{};  // texts of a page saying there are no results
  std::vector<std::string> block_hosts{};
  std::vector<std::string> block_paths{};
  std::vector<std::string> block_markers{};
  ResultItemMarkup items{};  // where result items stand, for checking whether a page is indexed
  int items_checked = 10;    // how many of the first items are looked at
  std::string user_agent{};  // empty: the program's own
  std::string accept_language{};  // empty: the program's own
  std::string file{};             // where it was read
};

// One line about a file that was not taken: "FILE:LINE: KEY: what is wrong; ...".
using EngineReport = std::function<void(const std::string& line)>;

// Reads one engine file. A file that cannot be read, is no key file, lacks [engine] or a
// required key, or holds a bad value or an unknown key is reported (file, line, key) and
// answers nothing. Baidu's file needs only its title: its addresses are its own.
std::optional<EngineDescription> ReadEngineFile(const std::string& path,
                                                const EngineReport& report);

// The engine files of these folders ("*.ini", in name order); an engine of a later folder
// replaces one of the same name from an earlier one. Missing folders are no problem.
std::vector<EngineDescription> ReadEngineFolders(const std::vector<std::string>& folders,
                                                 const EngineReport& report);

// Where the program looks for engine files, the user's last: the installed ones (found relative
// to the program, so a relocated install finds them; the source's for a program in the build
// tree), then $XDG_CONFIG_HOME/shoulu/engines (~/.config when unset or relative).
std::vector<std::string> EngineFolders();

// The engines the program knows: the folders' files, Baidu always among them (its built-in
// markers when its file is missing or bad), Baidu first and the others by name. Reports go to
// standard error.
std::vector<EngineDescription> KnownEngines();

// Baidu as the program knows it without a file.
EngineDescription BuiltInBaidu();

}  // namespace app
