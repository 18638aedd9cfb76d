/*
 * Decides whether an input list holds keywords or page addresses, and from that mode what each row
 * is asked as and whether it is asked at all.
 */
#include "app/search/list_mode.h"

#include "app/search/page_address.h"

namespace app {

ListMode DecideListMode(ListMode chosen, std::span<const std::string> lines) {
  return DecideListMode(chosen, lines.size(), [lines](std::size_t at) { return lines[at]; });
}

ListMode DecideListMode(ListMode chosen, std::size_t count,
                        const std::function<std::string(std::size_t)>& line_at) {
  if (chosen != ListMode::auto_detect) return chosen;
  bool any = false;
  for (std::size_t at = 0; at < count; ++at) {
    const std::string line = line_at(at);
    if (line.empty() || line.starts_with('#')) continue;
    // The first keyword line ends the scan, so later lines are never read.
    if (!IsPageAddress(line)) return ListMode::keywords;
    any = true;
  }
  return any ? ListMode::pages : ListMode::keywords;
}

std::string QueryOf(const QuerySettings& settings, const std::string& keyword) {
  if (settings.mode == ListMode::pages) return keyword;
  return ApplyQueryTemplate(settings.query_template, keyword);
}

bool AsksRow(const QuerySettings& settings, const std::string& keyword) {
  return settings.mode != ListMode::pages || IsPageAddress(keyword);
}

}  // namespace app
