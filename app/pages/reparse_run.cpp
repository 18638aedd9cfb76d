/*
 * Reads one journalled run's kept page files again with today's engine descriptions and rewrites
 * results that now read differently. ReparseRun loads the run once to learn its engine names
 * through RunEngineNames, again with those columns, then reads the run's files. Each page whose
 * row still holds the result it recorded is classified by an engine built once per name. A changed
 * reading is written to the journal first, then into the page's file; finally, results whose
 * outcome keeps a page but have none are counted.
 */
#include "app/pages/reparse_run.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "app/pages/page_keeper.h"
#include "app/query/query_worker.h"
#include "app/search/engine_catalog.h"
#include "app/search/page_indexing.h"
#include "app/search/search_home.h"
#include "web/code_page_text.h"

namespace app {
namespace {

JournalResult ResultOf(const JournalRow& row, std::size_t engine) {
  // Column 0 is the row's own fields; column e above 0 is more[e - 1], and a row with fewer extra
  // results gives an empty result.
  if (engine == 0) {
    return {
        .count = row.count, .outcome = row.outcome, .attempts = row.attempts, .answer = row.answer};
  }
  return engine <= row.more.size() ? row.more[engine - 1] : JournalResult{};
}

// The engine a run of today would ask: Baidu from the home SHOULU_SEARCH_HOME gives, as a run
// starts it.
std::unique_ptr<SearchEngine> TodaysEngine(const EngineDescription& description) {
  const bool given = description.name == kBaiduEngineName && SearchHomeGiven();
  return MakeSearchEngine(description, given ? SearchHomeAddress() : description.home);
}

WebResponse AnswerOf(const KeptPage& page) {
  return WebResponse{.status = page.http_status,
                     .asked_address = page.asked_address,
                     .final_address = page.final_address,
                     .redirects = page.redirects,
                     .headers = page.headers,
                     .body = page.body};
}

std::vector<KeptPage> ReadRunPages(const std::filesystem::path& folder, std::int64_t run,
                                   const ReparseOptions& options, ReparseCount& count) {
  std::vector<KeptPage> pages;
  for (const std::filesystem::path& file : RunPageFiles(folder, run)) {
    KeptPageRead read = ReadKeptPageFile(file);
    // A file whose contents name another run than its file name is reported and skipped.
    if (read.page && read.page->run != run) {
      read.error =
          "\"" + file.string() + "\": holds a page of run " + std::to_string(read.page->run);
    }
    if (!read.error.empty()) {
      ++count.pages_skipped;
      if (options.report) options.report(read.error + "; skipped");
      continue;
    }
    pages.push_back(*std::move(read.page));
  }
  return pages;
}

}  // namespace

std::vector<std::string> RunEngineNames(const JournalRun& run,
                                        const std::filesystem::path& folder) {
  if (run.query.engines) {
    std::vector<std::string> names = EngineNames(*run.query.engines);
    if (!names.empty()) return names;
  }
  // Without recorded engines the kBaiduEngineName column comes first, then each other engine named
  // by the run's files in their name order.
  std::vector<std::string> names{kBaiduEngineName};
  for (const std::filesystem::path& file : RunPageFiles(folder, run.id)) {
    // "<run>-<row>-<engine>.page.zst"
    std::string name = file.filename().string();
    name = name.substr(0, name.size() - std::string_view(".page.zst").size());
    const std::size_t first = name.find('-');
    // "12-5-web.page.zst" trimmed to "12-5-web" leaves "web" after the second dash; a name with
    // fewer dashes is passed over.
    const std::size_t second = name.find('-', first + 1);
    if (second == std::string::npos) continue;
    name = name.substr(second + 1);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

ReparseCount ReparseRun(Journal& journal, std::int64_t run, const ReparseOptions& options) {
  ReparseCount count;
  const std::optional<JournalRun> plain = journal.LoadRun(run);
  if (!plain) {
    count.error = "run " + std::to_string(run) + " is not in the journal";
    return count;
  }
  const std::vector<std::string> names = RunEngineNames(*plain, options.folder);
  // The second load asks for these columns; engine_at below indexes names to pick a row's result.
  const std::optional<JournalRun> loaded = journal.LoadRun(run, names);
  if (!loaded) {
    count.error = "run " + std::to_string(run) + " cannot be read from the journal";
    return count;
  }
  const std::vector<KeptPage> pages = ReadRunPages(options.folder, run, options, count);

  std::map<std::string, std::unique_ptr<SearchEngine>> engines;
  std::set<std::string> without_file;
  std::set<std::pair<int, std::string>> have_page;  // (row, engine)
  std::set<int> changed;
  for (const KeptPage& page : pages) {
    const auto place = std::find(names.begin(), names.end(), page.engine);
    // Decoding already refused rows below 1, so only the upper end is checked.
    if (page.row > static_cast<int>(loaded->rows.size()) || place == names.end()) {
      // A row or engine this run does not have: the file is someone else's mistake.
      ++count.pages_skipped;
      if (options.report) {
        options.report(KeptPageFileName(page.run, page.row, page.engine) +
                       ": no such row or engine in run " + std::to_string(run) + "; skipped");
      }
      continue;
    }
    have_page.emplace(page.row, page.engine);
    const auto engine_at = static_cast<std::size_t>(place - names.begin());
    const JournalResult now =
        ResultOf(loaded->rows[static_cast<std::size_t>(page.row - 1)], engine_at);
    // The row was asked again since this page came: its result is not this page's.
    if (now.outcome != page.outcome || now.count != page.count) continue;
    // Engines are built on first use and kept by name, so each engine is made once per reparse.
    auto& engine = engines[page.engine];
    const auto description =
        std::find_if(options.engines.begin(), options.engines.end(),
                     [&page](const EngineDescription& known) { return known.name == page.engine; });
    if (!engine) {
      if (description == options.engines.end()) {
        ++count.pages_skipped;
        // without_file reports a missing engine file once, while each of its pages still counts as
        // skipped.
        if (without_file.insert(page.engine).second && options.report) {
          options.report("engine " + page.engine +
                         " has no engine file now; its pages are skipped");
        }
        continue;
      }
      engine = TodaysEngine(*description);
    }
    ++count.pages_read;
    PageReading reading = engine->Classify(AnswerOf(page));
    // A security page that came back through every repeat was a block for the run too.
    if (reading.verdict == PageVerdict::security) reading.verdict = PageVerdict::blocked;
    // A page's address asked for itself is read again for its items, as the run read it.
    if (IsPageOutcome(page.outcome) && IsPage(reading.verdict)) {
      const std::string& address = loaded->rows[static_cast<std::size_t>(page.row - 1)].keyword;
      // description is found here: an engine exists only if its description was.
      reading = ReadingOf(IndexingReader(*description)(page.body, web::GbkToUtf8(address)));
    }
    const RowOutcome outcome = OutcomeOf(reading.verdict);
    if (outcome == page.outcome && reading.count == page.count) continue;
    // The row's attempts are kept, as no engine was asked.
    if (!journal.RecordRowResult(run, page.row, reading.count, outcome, now.attempts, page.engine,
                                 {.http_status = page.http_status,
                                  .title = reading.title,
                                  .shown_address = reading.shown_address})) {
      // A journal failure ends the reparse; rows already written stay changed.
      count.error = "the journal could not be written";
      return count;
    }
    changed.insert(page.row);
    KeptPage read_again = page;
    read_again.outcome = outcome;
    read_again.count = reading.count;
    // The file is rewritten after the journal so its outcome and count match the row again, and a
    // later reparse compares against the new reading.
    const PageFileWrite written = WriteKeptPage(options.folder, read_again);
    if (!written.error.empty() && options.report) options.report(written.error);
  }
  count.rows_changed = static_cast<int>(changed.size());
  // Files that could not be read never enter have_page, so their results count as missing.
  for (std::size_t e = 0; e < names.size(); ++e) {
    for (std::size_t i = 0; i < loaded->rows.size(); ++i) {
      const int row = static_cast<int>(i + 1);
      if (KeepsPageOf(ResultOf(loaded->rows[i], e).outcome) &&
          !have_page.contains({row, names[e]})) {
        ++count.pages_missing;
      }
    }
  }
  return count;
}

}  // namespace app
