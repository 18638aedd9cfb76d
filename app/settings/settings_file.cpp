/*
 * Reads and writes the program's settings file, a GLib key file, and turns the text values of the
 * [query] group into QuerySettings. Each key has one entry in kKeys holding a parser, which checks
 * the text and sets the field, and a formatter, which writes the field back in a form the parser
 * accepts. ReadQuerySettings walks the group's keys through ReadSettingsGroup and reports every
 * value a parser refuses, which leaves the default in place. WriteSettingsGroup merges new values
 * into the existing file and replaces the file as a whole.
 */
#include "app/settings/settings_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/settings/glib_owners.h"
#include "platform/base/text_trim.h"

namespace app {
namespace {

constexpr char kGroup[] = "query";

std::string_view Trim(std::string_view text) {
  return platform::TrimBlanks(text);
}

// A decimal number of seconds from 0 to `most`.
std::optional<double> Seconds(std::string_view text, double most) {
  text = Trim(text);
  double value = 0;
  // Only fixed notation is parsed, so "1e3" stops at "e" and fails the whole-text check. isfinite
  // turns away the infinities and NaN that from_chars can also parse. Example: " 2.5 " trims to
  // 2.5 and passes.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value) || value < 0 || value > most) {
    return std::nullopt;
  }
  return value;
}

// Prints three decimals, then strips trailing zeros and then a bare point: 300 becomes "300.000"
// and then "300"; 2.5 becomes "2.5".
std::string FormatSeconds(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string formatted = text;
  while (formatted.back() == '0') formatted.pop_back();
  if (formatted.back() == '.') formatted.pop_back();
  return formatted;
}

// A key's parser returns the problem text, or none once it has set the field. Every parser here
// changes the settings only on success, so a refused value leaves the previous one in place.
struct Key {
  std::string_view name;
  std::optional<std::string> (*apply)(QuerySettings&, std::string_view);
  std::string (*format)(const QuerySettings&);
};

// Every key of the group; a new key is one more entry.
const Key kKeys[] = {
    {"cooldown",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       const std::optional<double> seconds = Seconds(v, kMostCooldownS);
       if (!seconds) return "not a number of seconds from 0 to " + FormatSeconds(kMostCooldownS);
       s.cooldown_s = *seconds;
       return std::nullopt;
     },
     [](const QuerySettings& s) { return FormatSeconds(s.cooldown_s); }},
    {"max_blocks",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       v = Trim(v);
       int count = 0;
       const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), count);
       // from_chars reports a number beyond the range of int as an error, so int's limit is the
       // only upper bound; 0 and negative numbers are refused.
       if (v.empty() || error != std::errc() || end != v.data() + v.size() || count < 1) {
         return "not a whole number of blocks (1 or more)";
       }
       s.max_blocks = count;
       return std::nullopt;
     },
     [](const QuerySettings& s) { return std::to_string(s.max_blocks); }},
    {"layout_guard",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       const std::optional<int> count = WholeNumber(v, kMostLayoutGuard);
       if (!count) {
         return "not a whole number of pages from 0 (never halt) to " +
                std::to_string(kMostLayoutGuard);
       }
       s.layout_guard = *count;
       return std::nullopt;
     },
     [](const QuerySettings& s) { return std::to_string(s.layout_guard); }},
    {"pages_kept_mb",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       const std::optional<int> megabytes = WholeNumber(v, kMostPagesKeptMb);
       if (!megabytes) {
         return "not a whole number of megabytes from 0 (keep no pages) to " +
                std::to_string(kMostPagesKeptMb);
       }
       s.pages_kept_mb = *megabytes;
       return std::nullopt;
     },
     [](const QuerySettings& s) { return std::to_string(s.pages_kept_mb); }},
    {"delay",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       v = Trim(v);
       // Either word sets automatic pacing and leaves both bounds at zero.
       if (v == "auto" || v == "自动") {
         s.delay = DelayRange{.automatic = true};
         return std::nullopt;
       }
       // The dash is searched for from the second character, so a leading "-" is not a separator
       // and "-3" is one negative value, which is refused. "3-7" gives 3 and 7, "5" gives 5 and 5,
       // and "7-3" is refused.
       const std::size_t dash = v.find('-', 1);
       const std::optional<double> low = Seconds(v.substr(0, dash), kMostDelayS);
       const std::optional<double> high =
           dash == std::string_view::npos ? low : Seconds(v.substr(dash + 1), kMostDelayS);
       if (!low || !high || *high < *low) {
         return "not seconds from 0 to " + FormatSeconds(kMostDelayS) +
                ", a range of them such as 3-7, or auto";
       }
       s.delay = DelayRange{.low_s = *low, .high_s = *high};
       return std::nullopt;
     },
     [](const QuerySettings& s) {
       if (s.delay.automatic) return std::string("auto");
       std::string text = FormatSeconds(s.delay.low_s);
       // A single value is written alone, so "5" formats back as "5" rather than "5-5".
       if (s.delay.high_s != s.delay.low_s) text += "-" + FormatSeconds(s.delay.high_s);
       return text;
     }},
    {"template",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       // The template is kept untrimmed, blanks included. It must be valid UTF-8 because
       // ApplyQueryTemplate converts its text to code page 936.
       if (v.find("{keyword}") == std::string_view::npos) return "does not hold {keyword}";
       if (!g_utf8_validate(v.data(), static_cast<gssize>(v.size()), nullptr)) {
         return "is not UTF-8 text";
       }
       s.query_template = v;
       return std::nullopt;
     },
     [](const QuerySettings& s) { return s.query_template; }},
    {"engines",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       std::vector<std::string> names;
       for (std::string_view rest = v; !rest.empty();) {
         // Commas, spaces and tabs all separate names, and empty pieces are skipped, so "sogou,
         // baidu" gives two names. Duplicates are dropped before the character check, in
         // first-seen order: "sogou,baidu,sogou" gives sogou and baidu.
         const std::size_t end = rest.find_first_of(", \t");
         const std::string_view name = rest.substr(0, end);
         if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
           // Only lower-case ASCII letters, digits, "_" and "-" are allowed, so "Baidu" is
           // refused.
           if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") !=
               std::string_view::npos) {
             return "is not a list of engine names such as baidu,sogou";
           }
           names.emplace_back(name);
         }
         if (end == std::string_view::npos) break;
         rest.remove_prefix(end + 1);
       }
       if (names.empty()) return "names no engine";
       s.engines = std::move(names);
       return std::nullopt;
     },
     [](const QuerySettings& s) {
       std::string text;
       for (const std::string& name : s.engines) text += (text.empty() ? "" : ",") + name;
       return text;
     }},
    {"proxy_file",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       v = Trim(v);
       // An empty path is accepted and means no proxy list. "~/" is kept as written and not
       // expanded here.
       if (!v.empty() && !v.starts_with('/') && !v.starts_with("~/")) {
         return "is not an absolute path (or one starting with ~/)";
       }
       s.proxy_file = v;
       return std::nullopt;
     },
     [](const QuerySettings& s) { return s.proxy_file; }},
    {"mode",
     [](QuerySettings& s, std::string_view v) -> std::optional<std::string> {
       v = Trim(v);
       if (v == "auto") {
         s.mode = ListMode::auto_detect;
       } else if (v == "pages") {
         s.mode = ListMode::pages;
       } else if (v == "keywords") {
         s.mode = ListMode::keywords;
       } else {
         return "is not pages, keywords or auto";
       }
       return std::nullopt;
     },
     [](const QuerySettings& s) -> std::string {
       // Any value that no case names, including auto_detect, falls through to "auto".
       switch (s.mode) {
         case ListMode::pages:
           return "pages";
         case ListMode::keywords:
           return "keywords";
         case ListMode::auto_detect:
           break;
       }
       return "auto";
     }},
};

// A linear, exact and case-sensitive search of kKeys; an unknown name gives null.
const Key* FindKey(std::string_view name) {
  for (const Key& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

}  // namespace

// Trims the text, then needs all of it to be a decimal int from 0 to `most`; overflow, trailing
// characters and negative numbers give none.
std::optional<int> WholeNumber(std::string_view text, int most) {
  text = Trim(text);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > most) {
    return std::nullopt;
  }
  return value;
}

std::string UserConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME is used only when it is an absolute path. Otherwise the folder is HOME, or
  // GLib's home folder when HOME is unset, followed by "/.config".
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : g_get_home_dir()) + "/.config";
}

std::string SettingsFilePath() {
  return UserConfigFolder() + "/shoulu/shoulu.ini";
}

// Names come in the order kKeys lists them.
std::vector<std::string_view> QuerySettingKeys() {
  std::vector<std::string_view> names;
  for (const Key& key : kKeys) names.push_back(key.name);
  return names;
}

std::optional<std::string> ApplyQuerySetting(QuerySettings& settings, std::string_view key,
                                             std::string_view value) {
  const Key* found = FindKey(key);
  if (found == nullptr) return "is not a setting";
  return found->apply(settings, value);
}

// An unknown key formats as empty text.
std::string FormatQuerySetting(const QuerySettings& settings, std::string_view key) {
  const Key* found = FindKey(key);
  return found != nullptr ? found->format(settings) : std::string();
}

bool ReadSettingsGroup(const std::string& path, const std::string& group, const SettingVisit& visit,
                       std::string& error) {
  // A missing file is not an error: nothing is visited and the caller keeps its defaults.
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return true;
  KeyFile file(g_key_file_new());
  GError* raw_error = nullptr;
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, &raw_error)) {
    const Error load_error(raw_error);
    error = load_error ? load_error->message : "unknown error";
    return false;
  }
  gsize count = 0;
  // g_key_file_get_keys gives null when the group is absent, and the loop then visits nothing.
  // g_strfreev frees the array and its strings.
  const std::unique_ptr<char*, decltype(&g_strfreev)> keys(
      g_key_file_get_keys(file.get(), group.c_str(), &count, nullptr), g_strfreev);
  for (gsize i = 0; keys && i < count; ++i) {
    const std::string name = keys.get()[i];
    GText value(g_key_file_get_string(file.get(), group.c_str(), name.c_str(), nullptr));
    // A value GLib cannot give is visited as empty text, which each parser then judges like any
    // empty value.
    visit(name, value ? value.get() : "");
  }
  return true;
}

QuerySettings ReadQuerySettings(const std::string& path, const SettingsReport& report) {
  QuerySettings settings;
  std::string error;
  const auto visit = [&](const std::string& name, const std::string& text) {
    // A refused value leaves the default in place, so the line names the default's formatted
    // value, while an unknown key is only reported. Example: cooldown = "abc" reports "...not a
    // number of seconds from 0 to 86400; using 300".
    if (std::optional<std::string> problem = ApplyQuerySetting(settings, name, text)) {
      std::string line = path + ": [query] " + name + " = \"" + text + "\" " + *problem;
      if (FindKey(name) != nullptr) {
        line += "; using " + FormatQuerySetting(QuerySettings{}, name);
      } else {
        line += "; ignored";
      }
      report(line);
    }
  };
  if (!ReadSettingsGroup(path, kGroup, visit, error)) {
    // A file that exists but cannot be parsed applies no key at all.
    report(path + ": cannot be read (" + error + "); every setting keeps its default");
  }
  return settings;
}

QuerySettings ReadQuerySettings() {
  // Reads the usual settings file and writes each problem to standard error after "shoulu: ".
  return ReadQuerySettings(SettingsFilePath(), [](const std::string& line) {
    std::fprintf(stderr, "shoulu: %s\n", line.c_str());
  });
}

bool WriteQuerySettings(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& values,
                        std::string& error) {
  return WriteSettingsGroup(path, kGroup, values, error);
}

bool WriteSettingsGroup(const std::string& path, const std::string& group,
                        const std::vector<std::pair<std::string, std::string>>& values,
                        std::string& error) {
  KeyFile file(g_key_file_new());
  // Comments and translations are loaded as well, so the rewritten file keeps them; keys and
  // groups that are not in `values` stay as they were.
  const int flags = G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS;
  if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    GError* raw_error = nullptr;
    if (!g_key_file_load_from_file(file.get(), path.c_str(), static_cast<GKeyFileFlags>(flags),
                                   &raw_error)) {
      const Error load_error(raw_error);
      // Rewriting a file that could not be read would lose what it holds.
      error = path + " cannot be read (" + (load_error ? load_error->message : "") + ")";
      return false;
    }
  }
  for (const auto& [key, value] : values) {
    // Values are stored as given, without the checks ApplyQuerySetting makes.
    g_key_file_set_string(file.get(), group.c_str(), key.c_str(), value.c_str());
  }
  gsize length = 0;
  const GText data(g_key_file_to_data(file.get(), &length, nullptr));
  const GText folder(g_path_get_dirname(path.c_str()));
  // Parent folders are made as needed with owner-only access, and a folder that already exists is
  // not a failure.
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
    error = std::string("cannot make the folder ") + folder.get();
    return false;
  }
  // g_file_set_contents writes a temporary file beside it and renames it into place.
  GError* raw_error = nullptr;
  if (!g_file_set_contents(path.c_str(), data.get(), static_cast<gssize>(length), &raw_error)) {
    const Error write_error(raw_error);
    error = path + " cannot be written (" + (write_error ? write_error->message : "") + ")";
    return false;
  }
  return true;
}

}  // namespace app
