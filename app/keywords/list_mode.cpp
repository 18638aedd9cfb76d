/*
 * Picks how a list is read: an explicit mode stands; auto stops at the first line that is not an
 * address, and a list of only blank or "#" lines stays keywords.
 */
#include "app/keywords/list_mode.h"

#include "app/search/page_address.h"

namespace app {

ListMode DecideListMode(ListMode chosen, std::span<const std::string> lines) {
  if (chosen != ListMode::auto_detect) return chosen;
  bool any = false;
  for (const std::string& line : lines) {
    if (line.empty() || line.starts_with('#')) continue;
    if (!IsPageAddress(line)) return ListMode::keywords;
    any = true;
  }
  return any ? ListMode::pages : ListMode::keywords;
}

}  // namespace app
