/*
 * Reads engine files, which are key files with one [engine] group, from the installed or
 * source-tree folder and then from the user's folder beside the settings file. ScanLines first
 * notes each key's line and refuses any line that is not a group, a key or a comment. GKeyFile
 * then parses the file, and Fill checks every key in a fixed order. Each problem is reported once
 * as "path:line: key: what; the engine is left out", and that file gives no engine. Later folders
 * replace same-named engines, and KnownEngines always puts Baidu first.
 */
#include "app/search/engine_description.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "app/settings/glib_owners.h"
#include "app/settings/settings_file.h"
#include "platform/base/text_trim.h"

#ifndef SHOULU_ENGINES_FROM_PROGRAM
// Relative to the executable's folder; a build may define its own.
#define SHOULU_ENGINES_FROM_PROGRAM "../share/shoulu/engines"
#endif
#ifndef SHOULU_SOURCE_ENGINES
// Empty means no source-tree folder is looked at.
#define SHOULU_SOURCE_ENGINES ""
#endif

namespace app {
namespace {

constexpr char kGroup[] = "engine";

// Trimming "\r" as well lets files with CRLF line ends read like the others.
std::string_view Trim(std::string_view text) {
  return platform::TrimBlanks(text, " \t\r");
}

// A last line without "\n" is kept; a text ending in "\n" gives no empty line after it.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Items separated by `separator`, each trimmed, empty ones dropped.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> items;
  // For "a | |b" split on '|', the items are "a" and "b".
  for (;;) {
    const std::size_t end = text.find(separator);
    const std::string_view item = Trim(text.substr(0, end));
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return items;
}

// Only the scheme and the absence of blanks are checked, not the host.
bool IsWebAddress(std::string_view text) {
  return (text.starts_with("http://") || text.starts_with("https://")) &&
         text.find_first_of(" \t\r\n") == std::string_view::npos;
}

// The file's text and what a line-by-line look finds of it: the 1-based line of each key of
// [engine], and the first line that is neither blank, a comment, a group nor a key.
struct FileLines {
  // std::less<> lets Problem look keys up by string_view without making a string.
  std::map<std::string, int, std::less<>> key_line;
  // Stays 0 while no [engine] line has been seen; bad_line likewise stays 0 for a clean file.
  int engine_group_line = 0;
  int bad_line = 0;
};

FileLines ScanLines(std::string_view text) {
  FileLines found;
  bool in_engine = false;
  int number = 0;
  for (const std::string_view raw : Lines(text)) {
    ++number;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with('[')) {
      // Any other group header leaves [engine], so keys of other groups get no line.
      in_engine = line == "[engine]";
      if (in_engine && found.engine_group_line == 0) found.engine_group_line = number;
      if (line.back() != ']' && found.bad_line == 0) found.bad_line = number;
      continue;
    }
    const std::size_t equals = line.find('=');
    // A line such as "= x" or "text" is bad; only the first bad line is kept.
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)).empty()) {
      if (found.bad_line == 0) found.bad_line = number;
      continue;
    }
    // A key given twice takes its last value, as the key file does.
    if (in_engine)
      found.key_line.insert_or_assign(std::string(Trim(line.substr(0, equals))), number);
  }
  return found;
}

// Reads one file, with Read as its one entry. Path and report are held by reference, so a reader
// must not outlive them, as ReadEngineFile's temporary does not.
class FileReader {
 public:
  FileReader(const std::string& path, const EngineReport& report) : path_(path), report_(report) {}

  std::optional<EngineDescription> Read();

 private:
  bool Problem(std::string_view key, std::string_view what) {
    int line = key.empty() ? 1 : lines_.engine_group_line;
    if (const auto it = lines_.key_line.find(key); it != lines_.key_line.end()) line = it->second;
    std::string text = path_ + ":" + std::to_string(std::max(line, 1)) + ": ";
    if (!key.empty()) text += std::string(key) + ": ";
    text += std::string(what) + "; the engine is left out";
    if (report_) report_(text);
    // Always false, so a check can end with return Problem(...).
    return false;
  }
  std::optional<std::string> Value(const char* key) {
    // An absent key gives nullopt without a problem, while an unreadable key gives nullopt with
    // failed_ set. Callers check failed_ after every Value to tell the two apart.
    if (!g_key_file_has_key(file_.get(), kGroup, key, nullptr)) return std::nullopt;
    GError* raw_error = nullptr;
    GText value(g_key_file_get_string(file_.get(), kGroup, key, &raw_error));
    const Error error(raw_error);
    if (!value) {
      Problem(key, error ? error->message : "cannot be read");
      failed_ = true;
      return std::nullopt;
    }
    std::string text = value.get();
    // The key file turns escapes such as \n into line breaks, so one line of the file can still
    // give a multi-line value.
    if (text.find_first_of("\r\n") != std::string::npos) {
      Problem(key, "holds a line break");
      failed_ = true;
      return std::nullopt;
    }
    return text;
  }
  bool Fill(EngineDescription& engine);
  bool FillItems(EngineDescription& engine);

  const std::string& path_;
  const EngineReport& report_;
  FileLines lines_;
  KeyFile file_{g_key_file_new()};
  // Set by Value for any unreadable or multi-line value.
  bool failed_ = false;
};

bool FileReader::Fill(EngineDescription& engine) {
  static const std::set<std::string_view> kKnown = {"name",
                                                    "title",
                                                    "home",
                                                    "query",
                                                    "encoding",
                                                    "count_before",
                                                    "count_after",
                                                    "zero_markers",
                                                    "block_hosts",
                                                    "block_paths",
                                                    "block_markers",
                                                    "user_agent",
                                                    "accept_language",
                                                    "item_start",
                                                    "item_address_before",
                                                    "item_address_after",
                                                    "item_title_before",
                                                    "item_title_after",
                                                    "items_checked"};
  gsize count = 0;
  const std::unique_ptr<char*, decltype(&g_strfreev)> keys(
      g_key_file_get_keys(file_.get(), kGroup, &count, nullptr), g_strfreev);
  for (gsize i = 0; keys && i < count; ++i) {
    const std::string_view key = keys.get()[i];
    // Translated values ("title[en]") are a key file's own business.
    if (key.find('[') == std::string_view::npos && !kKnown.contains(key)) {
      return Problem(key, "is not a key of an engine file");
    }
  }
  const std::optional<std::string> name = Value("name");
  if (failed_) return false;
  if (!name || name->empty()) return Problem("name", "is missing");
  // Only a-z, 0-9, "_" and "-" are allowed, so "Bing" or "my engine" is refused.
  if (!std::all_of(name->begin(), name->end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
      })) {
    return Problem("name", "\"" + *name + "\" is not made of a-z, 0-9, \"_\" and \"-\"");
  }
  engine.name = *name;
  const bool baidu = engine.name == kBaiduEngineName;
  // Baidu starts from its built-in description, so each key its file leaves out keeps the built-in
  // value; the name stays the same.
  if (baidu) engine = BuiltInBaidu();

  const std::optional<std::string> title = Value("title");
  if (failed_) return false;
  // A title is required even for Baidu, and it replaces the built-in one.
  if (!title || Trim(*title).empty()) return Problem("title", "is missing");
  engine.title = std::string(Trim(*title));

  if (const std::optional<std::string> home = Value("home")) {
    if (!home->empty() && !IsWebAddress(*home)) {
      return Problem("home", "\"" + *home + "\" is not an http(s) address");
    }
    engine.home = *home;
    while (engine.home.ends_with('/')) engine.home.pop_back();
  }
  // Value may have failed inside the if above and given nullopt; failed_ tells which.
  if (failed_) return false;

  const std::optional<std::string> query = Value("query");
  if (failed_) return false;
  // Baidu takes no query key, while every other engine needs one holding {query}.
  if (baidu && query) return Problem("query", "Baidu builds its own result addresses");
  if (!baidu) {
    if (!query || query->empty()) return Problem("query", "is missing");
    if (!IsWebAddress(*query) || query->find("{query}") == std::string::npos) {
      return Problem("query", "\"" + *query + "\" is not an http(s) address holding {query}");
    }
    engine.query = *query;
  }

  if (const std::optional<std::string> encoding = Value("encoding")) {
    if (baidu) return Problem("encoding", "Baidu's pages are read as they come");
    // Compared lowercased and trimmed, so "GB2312" and "gb18030" both mean GBK.
    const GText lower(g_ascii_strdown(encoding->c_str(), -1));
    const std::string_view value = Trim(lower.get());
    if (value == "utf-8" || value == "utf8") {
      engine.encoding = PageEncoding::utf8;
    } else if (value == "gbk" || value == "gb2312" || value == "gb18030") {
      engine.encoding = PageEncoding::gbk;
    } else {
      return Problem("encoding", "\"" + *encoding + "\" is neither utf-8 nor gbk");
    }
  }
  if (failed_) return false;

  if (const std::optional<std::string> before = Value("count_before")) {
    // Alternatives are split on '|' and tried in order by the engines. An absent key keeps what
    // the engine already had, which for Baidu are its built-in texts.
    engine.count_before = Split(*before, '|');
  }
  if (failed_) return false;
  // A value of only separators, such as "| |", counts as missing.
  if (engine.count_before.empty()) return Problem("count_before", "is missing");
  // count_after is taken whole, not split.
  if (const std::optional<std::string> after = Value("count_after")) engine.count_after = *after;
  if (failed_) return false;
  if (engine.count_after.empty()) return Problem("count_after", "is missing");
  if (const std::optional<std::string> zero = Value("zero_markers")) {
    engine.zero_markers = Split(*zero, '|');
  }
  if (failed_) return false;

  if (const std::optional<std::string> hosts = Value("block_hosts")) {
    // Hosts split on ';' must be bare names, because IsBlockSign compares them with an address's
    // host after user and port are removed.
    engine.block_hosts = Split(*hosts, ';');
    for (const std::string& host : engine.block_hosts) {
      if (host.find_first_of("/:?# ") != std::string::npos) {
        return Problem("block_hosts", "\"" + host + "\" is not a host name");
      }
    }
  }
  if (failed_) return false;
  if (const std::optional<std::string> paths = Value("block_paths")) {
    engine.block_paths = Split(*paths, ';');
    for (const std::string& path : engine.block_paths) {
      // Paths must start with '/', as an absolute address's path does.
      if (!path.starts_with('/'))
        return Problem("block_paths", "\"" + path + "\" does not start with /");
    }
  }
  if (failed_) return false;
  if (const std::optional<std::string> markers = Value("block_markers")) {
    engine.block_markers = Split(*markers, '|');
  }
  if (const std::optional<std::string> agent = Value("user_agent")) engine.user_agent = *agent;
  if (const std::optional<std::string> language = Value("accept_language")) {
    engine.accept_language = *language;
  }
  // Failures of block_markers, user_agent and accept_language are caught here, before the items
  // are read.
  return !failed_ && FillItems(engine);
}

// The result items' markup: all of item_start and the address's two ends, or none of them.
bool FileReader::FillItems(EngineDescription& engine) {
  // Pairs each item key with the field it fills, so all five are read the same way.
  const struct {
    const char* key;
    std::string* field;
  } texts[] = {{"item_start", &engine.items.item_start},
               {"item_address_before", &engine.items.address_before},
               {"item_address_after", &engine.items.address_after},
               {"item_title_before", &engine.items.title_before},
               {"item_title_after", &engine.items.title_after}};
  for (const auto& text : texts) {
    if (const std::optional<std::string> value = Value(text.key)) *text.field = *value;
    if (failed_) return false;
  }
  const ResultItemMarkup& items = engine.items;
  const bool any = !items.item_start.empty() || !items.address_before.empty() ||
                   !items.address_after.empty() || !items.title_before.empty() ||
                   !items.title_after.empty();
  // Giving any item key requires item_start and both address ends; a file with only
  // item_title_before is refused for item_start first.
  if (any && items.item_start.empty()) return Problem("item_start", "is missing");
  if (any && (items.address_before.empty() || items.address_after.empty())) {
    return Problem(items.address_before.empty() ? "item_address_before" : "item_address_after",
                   "is missing");
  }
  // The two title ends come both or neither, whatever the rest holds.
  if (items.title_before.empty() != items.title_after.empty()) {
    return Problem(items.title_before.empty() ? "item_title_before" : "item_title_after",
                   "is missing");
  }
  if (const std::optional<std::string> checked = Value("items_checked")) {
    const std::string text(Trim(*checked));
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Trimmed first, then the whole text must be digits: "0", "101" and "12x" are refused, "100"
    // is accepted.
    if (text.empty() || *end != '\0' || value < 1 || value > 100) {
      return Problem("items_checked", "\"" + *checked + "\" is not a whole number from 1 to 100");
    }
    engine.items_checked = static_cast<int>(value);
  }
  return !failed_;
}

std::optional<EngineDescription> FileReader::Read() {
  gchar* raw_text = nullptr;
  gsize length = 0;
  GError* raw_error = nullptr;
  // The steps run in order: reading the file, the line scan, the key-file parse, the [engine]
  // check, then Fill. Each failure is reported and gives nothing.
  if (!g_file_get_contents(path_.c_str(), &raw_text, &length, &raw_error)) {
    const Error error(raw_error);
    Problem({}, std::string("cannot be read (") + (error ? error->message : "") + ")");
    return std::nullopt;
  }
  const GText text(raw_text);
  const std::string_view content(raw_text, length);
  // The line scan comes before the key-file parse, so a stray line is reported with its own line
  // number.
  lines_ = ScanLines(content);
  if (lines_.bad_line != 0) {
    if (report_) {
      report_(path_ + ":" + std::to_string(lines_.bad_line) +
              ": is neither a group, a key = value nor a comment; the engine is left out");
    }
    return std::nullopt;
  }
  if (!g_key_file_load_from_data(file_.get(), raw_text, length, G_KEY_FILE_NONE, &raw_error)) {
    const Error error(raw_error);
    Problem({}, std::string("is not a key file (") + (error ? error->message : "") + ")");
    return std::nullopt;
  }
  if (!g_key_file_has_group(file_.get(), kGroup)) {
    Problem({}, "has no group [engine]");
    return std::nullopt;
  }
  EngineDescription engine;
  if (!Fill(engine)) return std::nullopt;
  // Records which file gave the engine.
  engine.file = path_;
  return engine;
}

std::string ExecutableFolder() {
  GError* raw_error = nullptr;
  // /proc/self/exe links to the running program; on failure the folder is empty and EngineFolders
  // skips the installed folder.
  GText target(g_file_read_link("/proc/self/exe", &raw_error));
  const Error error(raw_error);
  if (!target) return {};
  const GText folder(g_path_get_dirname(target.get()));
  return folder.get();
}

// Beside the settings file.
std::string UserEngineFolder() {
  const GText folder(g_path_get_dirname(SettingsFilePath().c_str()));
  return std::string(folder.get()) + "/engines";
}

}  // namespace

// Fields not set here keep EngineDescription's defaults; a Baidu file starts from this
// description.
EngineDescription BuiltInBaidu() {
  return EngineDescription{
      .name = kBaiduEngineName,
      .title = "百度",
      .home = "https://www.baidu.com",
      .count_before = {">百度为您找到相关结果约", ">百度为您找到相关结果"},
      .count_after = "个",
      .zero_markers = {"抱歉没有找到与", "很抱歉，没有找到与"},
      .block_hosts = {"wappass.baidu.com"},
      .block_paths = {"/static/captcha/"},
      .block_markers = {"百度安全验证"},
      // Each result's container carries the page's real address in "mu"; its link goes
      // through Baidu's own redirect address.
      .items = {.item_start = "class=\"result c-container",
                .address_before = "mu=\"",
                .address_after = "\"",
                .title_before = "<h3",
                .title_after = "</h3>"},
  };
}

std::optional<EngineDescription> ReadEngineFile(const std::string& path,
                                                const EngineReport& report) {
  return FileReader(path, report).Read();
}

std::vector<EngineDescription> ReadEngineFolders(const std::vector<std::string>& folders,
                                                 const EngineReport& report) {
  std::map<std::string, EngineDescription> by_name;
  for (const std::string& folder : folders) {
    // A folder that cannot be opened is passed over without a report.
    GDir* raw_dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (raw_dir == nullptr) continue;
    std::vector<std::string> files;
    while (const char* entry = g_dir_read_name(raw_dir)) {
      if (std::string_view(entry).ends_with(".ini")) files.push_back(folder + "/" + entry);
    }
    g_dir_close(raw_dir);
    // Sorted, so when two files in one folder name the same engine, the first by file name is kept
    // each time and the other is reported.
    std::sort(files.begin(), files.end());
    std::set<std::string> named_here;
    for (const std::string& file : files) {
      std::optional<EngineDescription> engine = ReadEngineFile(file, report);
      if (!engine) continue;
      if (!named_here.insert(engine->name).second) {
        if (report)
          report(file + ": name: \"" + engine->name + "\" is named by another file of " + folder +
                 " too; this one is left out");
        continue;
      }
      // A later folder's engine replaces an earlier one with the same name; the map returns the
      // engines ordered by name.
      by_name.insert_or_assign(engine->name, std::move(*engine));
    }
  }
  std::vector<EngineDescription> engines;
  for (auto& [name, engine] : by_name) engines.push_back(std::move(engine));
  return engines;
}

std::vector<std::string> EngineFolders() {
  std::vector<std::string> folders;
  const std::string program = ExecutableFolder();
  const std::string installed = program + "/" + SHOULU_ENGINES_FROM_PROGRAM;
  // Uses the installed folder if it exists, else the source folder a build names. The user's
  // folder always comes last, so its files win.
  if (!program.empty() && g_file_test(installed.c_str(), G_FILE_TEST_IS_DIR)) {
    folders.push_back(installed);
  } else if (const std::string source = SHOULU_SOURCE_ENGINES; !source.empty()) {
    // A program run from the build tree.
    folders.push_back(source);
  }
  folders.push_back(UserEngineFolder());
  return folders;
}

std::vector<EngineDescription> KnownEngines() {
  std::vector<EngineDescription> engines = ReadEngineFolders(
      EngineFolders(),
      [](const std::string& line) { std::fprintf(stderr, "shoulu: %s\n", line.c_str()); });
  const auto baidu = std::find_if(engines.begin(), engines.end(), [](const EngineDescription& e) {
    return e.name == kBaiduEngineName;
  });
  // Baidu always leads. The built-in one is put first when no file names it; otherwise rotate
  // moves it to the front, and the others keep their name order.
  if (baidu == engines.end()) {
    engines.insert(engines.begin(), BuiltInBaidu());
  } else {
    std::rotate(engines.begin(), baidu, baidu + 1);
  }
  return engines;
}

}  // namespace app
