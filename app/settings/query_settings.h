#pragma once

#include <string>
#include <vector>

namespace app {

// Seconds between result requests: one value, or a range drawn uniformly for each request; or
// "auto", each egress finding the pace its engine allows by itself (AdaptivePace).
struct DelayRange {
  double low_s = 0;
  double high_s = 0;
  bool automatic = false;
  bool operator==(const DelayRange&) const = default;
};

// The longest first cool-down and the longest pause between requests a run takes: beyond them a
// value is a slip of the keyboard, not a wish, and refused.
inline constexpr double kMostCooldownS = 86400;
inline constexpr double kMostDelayS = 3600;
// The most unreadable pages in a row a layout guard waits for.
inline constexpr int kMostLayoutGuard = 1000;
// The most megabytes of result pages kept (a tebibyte).
inline constexpr int kMostPagesKeptMb = 1'048'576;

// What the lines of a list are: search keywords, pages' addresses to check whether each is
// indexed, or whichever the list shows (pages when every line is an http(s) address).
enum class ListMode { auto_detect, pages, keywords };

// How a run paces itself and what it sends, group [query] of the settings file.
struct QuerySettings {
  double cooldown_s = 300;  // the first wait after a block
  int max_blocks = 3;       // blocks in a row before the run halts
  // Whole pages in a row an engine gives neither a count nor a no-results text on before its
  // run halts: its page's layout has changed. 0: never.
  int layout_guard = 5;
  // Megabytes the kept result pages may take in the state folder; the oldest go first. 0: none
  // are kept.
  int pages_kept_mb = 256;
  DelayRange delay{};                        // between result requests
  std::string query_template = "{keyword}";  // UTF-8; "{keyword}" stands for the keyword
  // The engines asked, by their files' names, in the order of their columns.
  std::vector<std::string> engines = {"baidu"};
  // The proxy list the run spreads its rows over, an absolute path or "~/…"; empty: none, the
  // machine's own address or the proxy variables' proxy.
  std::string proxy_file{};
  ListMode mode = ListMode::auto_detect;
  bool operator==(const QuerySettings&) const = default;
};

// The query a keyword (code page 936) becomes: the template (UTF-8) with every "{keyword}"
// replaced by it, in code page 936.
std::string ApplyQueryTemplate(const std::string& query_template, const std::string& keyword);

}  // namespace app
