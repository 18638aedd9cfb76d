#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/journal/journal.h"
#include "app/pages/page_store.h"
#include "app/search/engine_description.h"

namespace app {

struct ReparseOptions {
  std::filesystem::path folder = DefaultPagesFolder();
  // The engines as a run would load them today (their files as they now are).
  std::vector<EngineDescription> engines{};
  // One line for each page passed over: a file that cannot be read, an engine without a file.
  std::function<void(const std::string& line)> report{};
};

struct ReparseCount {
  int rows_changed = 0;   // rows with at least one engine's result read otherwise now
  int pages_read = 0;     // kept pages of the run read again
  int pages_missing = 0;  // results that keep their page, whose page is gone (or unreadable)
  int pages_skipped = 0;  // files that could not be read, or of an engine without a file
  std::string error{};    // the run is not in the journal, or the journal failed
};

// Reads run `run`'s kept pages again with today's engines, nothing asked of any engine. A row's
// result changes when its page is still the one the row's result came from (the row was not
// asked again since) and today's engine reads it otherwise: the journal then holds the new
// reading, and the page's file records it.
ReparseCount ReparseRun(Journal& journal, std::int64_t run, const ReparseOptions& options);

// The engines a journalled run has results of, by name in their columns' order: the run's
// recorded engines, else those of its kept pages, else Baidu.
std::vector<std::string> RunEngineNames(const JournalRun& run, const std::filesystem::path& folder);

}  // namespace app
