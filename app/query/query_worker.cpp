#include "app/query/query_worker.h"

#include "app/search/result_count.h"
#include "app/search/search_home.h"
#include "web/pump_wait.h"
#include "web/timed_http_request.h"

namespace app {
namespace {

// A fresh address (new random digits) for each request; the page converted to code page 936.
std::string FetchResultPage(const QueryRun& run, const SearchState& state,
                            const std::string& keyword) {
  std::string address = SearchAddressFor(run.environment.home, state, keyword);
  web::TimedHttpRequestOptions options{.conversion = 1, .stop = run.stop};
  if (!run.environment.proxy.empty()) options.proxy = run.environment.proxy;
  const web::ByteBlock page = web::TimedHttpRequest(run.desktop, address, options);
  return std::string(page.begin(), page.end());
}

// The first page, then repeats while it is empty or the security check: the first repeat at
// once, each later one after a pause, ten at most. The last page fetched is the row's.
std::string FetchWithRepeats(const QueryRun& run, const SearchState& state,
                             const std::string& keyword) {
  std::string page = FetchResultPage(run, state, keyword);
  for (int repeats = 0; NeedsRepeat(page) && !run.stop.stop_requested();) {
    page = FetchResultPage(run, state, keyword);
    if (++repeats == kMostRepeats) break;
    if (NeedsRepeat(page)) web::PumpWait(run.desktop, kRepeatPauseMs, {}, run.stop);
  }
  return page;
}

}  // namespace

void QueryWorker(const QueryRun& run) {
  QueryRunWindow window = run.window;
  const SearchState state = FetchSearchState(run.environment.home, run.environment.proxy, run.stop);
  if (run.stop.stop_requested()) return;
  const std::optional<int> count = window.ReadRowCount();
  if (!count) return;
  std::string keyword;
  QueryRunWindow::RowRead read =
      *count > 0 ? window.ReadKeyword(1, keyword) : QueryRunWindow::RowRead::kRowGone;
  for (int row = 1; row <= *count; ++row) {
    // A stop may come between the step that read the keyword and the request.
    if (read == QueryRunWindow::RowRead::kRunOver || run.stop.stop_requested()) return;
    std::optional<QueryRunWindow::RowResult> result;
    if (read == QueryRunWindow::RowRead::kKeyword) {
      const std::string page = FetchWithRepeats(run, state, keyword);
      if (run.stop.stop_requested()) return;
      std::string value = ResultCount(page);
      const RowOutcome outcome = OutcomeOf(page, value);
      result = QueryRunWindow::RowResult{
          .keyword = std::move(keyword), .count = std::move(value), .outcome = outcome};
    }
    // The next row's keyword comes back with the same step.
    read = window.FinishRow(row, *count, result, keyword);
  }
  if (read == QueryRunWindow::RowRead::kRunOver) return;
  window.Finish();
}

}  // namespace app
