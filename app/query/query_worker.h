#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/query_environment.h"
#include "app/query/query_run_window.h"
#include "app/query/row_outcome.h"
#include "app/search/page_indexing.h"
#include "app/search/search_engine.h"
#include "app/settings/query_settings.h"

namespace platform::os {
class Desktop;
}

namespace app {

class PaceMemory;

// What a run found for one row, as it is written. A row that is blocked and asked again after
// a cool-down is reported each time.
struct RowReport {
  int row = 0;
  std::string keyword;  // code page 936, as the list holds it
  std::string count;    // code page 936; empty unless counted
  RowOutcome outcome = RowOutcome::not_queried;
  int attempts = 0;  // result requests made for the row so far in this run
  RowAnswer answer{};
  // The answer the result was read from, for a hook that keeps pages; valid during the call.
  const WebResponse* page = nullptr;
};
using RowHook = std::function<void(const RowReport&)>;

// How a run's egresses stand, for a run over a proxy list.
struct EgressCounts {
  int working = 0;  // preparing, asking or waiting for a row
  int cooling = 0;
  int retired = 0;  // left out at the start or retired since
  bool operator==(const EgressCounts&) const = default;
};

// Why a run halted.
enum class HaltCause {
  blocks,    // max_blocks blocks in a row
  outage,    // the engine stayed out of reach through every wait
  egresses,  // no egress of the proxy list remained
  layout,    // layout_guard pages in a row the engine's file cannot read: its layout changed
};

// What a run is asked to do, beyond the environment.
struct QueryRunOptions {
  QuerySettings settings{};
  // The rows to go through: every row from the top, or these row numbers in this order.
  std::optional<std::vector<int>> rows{};
  // Called on the worker's thread for each row's result, before it is written to the list.
  RowHook on_row{};
  // Told on the worker's thread when a cool-down begins (its length) and ends, and when the run
  // halts (the notice the title shows, and why), for a face without a title to show them.
  std::function<void(std::chrono::milliseconds length)> on_cool_down{};
  std::function<void()> on_cool_down_end{};
  std::function<void(std::u16string_view notice, HaltCause cause)> on_halt{};
  // Told when the egresses of a run over a proxy list change state (on one of its threads).
  std::function<void(const EgressCounts&)> on_egresses{};
  // Draws from [0, 1) for jitter and delay ranges; none: a random engine of the run's own.
  std::function<double()> uniform{};
  // The engine for the run's home address; none: Baidu.
  std::function<std::unique_ptr<SearchEngine>(const std::string& home)> make_engine{};
  // The engine's title (UTF-8), as its notices name it.
  std::string engine_title = "百度";
  // The engine's name (its file's), which an automatic pace is learned under.
  std::string engine_name = "baidu";
  // Where an automatic pace recalls and keeps what it learned; none: the state folder's.
  std::shared_ptr<PaceMemory> pace_memory{};
  // An automatic pace in rows a minute, per egress (its name), told now and then on the thread
  // that asks through it.
  std::function<void(const std::string& egress, int rows_per_minute)> on_pace{};
  // A run over pages' addresses (settings.mode pages): reads a result page, as it came, for
  // whether the address asked is one of its items (see IndexingReader). None: a page is read
  // for its count.
  std::function<PageIndexing(std::string_view page, std::string_view address)> read_indexing{};
};

// Everything one run works with; nothing in it is shared with another run.
struct QueryRun {
  platform::os::Desktop& desktop;  // the clock of pauses and time-outs, the thread's messages
  QueryRunWindow window;
  QueryEnvironment environment;
  std::stop_token stop;  // a stop wakes every request and pause of the run at once
  QueryRunOptions options{};
};

// The most requests for one keyword while the page is empty or the security check: the first
// and ten repeats.
inline constexpr int kMostRepeats = 10;
inline constexpr int kRepeatPauseMs = 1000;

// Rows in a row that get no answer from the engine at all (refused, unreachable) before a run
// without a proxy list stops asking and waits for the network: first kFirstOutageWait, doubling
// up to kMostOutageWait, one request at the end of each wait. The run halts, as on blocks, after
// max_blocks such waits.
inline constexpr int kOutageRows = 3;
inline constexpr std::chrono::milliseconds kFirstOutageWait{30'000};
inline constexpr std::chrono::milliseconds kMostOutageWait{300'000};

// The notices a run shows in the title.
inline constexpr char16_t kHomeFailureNotice[] = u"首页无法访问";
std::u16string CoolDownNotice(std::chrono::milliseconds remaining);
// "网络中断，等待 00:30".
std::u16string OutageNotice(std::chrono::milliseconds remaining);
std::u16string OutageHaltNotice();
// How long a countdown waits before it shows its next whole second.
std::chrono::milliseconds CountdownStep(std::chrono::milliseconds remaining);
std::u16string HaltNotice(int blocks);
// "百度页面无法识别，已暂停".
std::u16string LayoutHaltNotice(std::string_view engine_title);
// "出口 3工作/1冷却/0停用".
std::u16string EgressNotice(const EgressCounts& counts);
// "每分钟 42 行".
std::u16string PaceNotice(int rows_per_minute);

// Whole pages in a row that gave neither a count nor a no-results text, for the layout guard.
// A page that is not a whole 2xx page (a block, a security page, a timeout, a server error)
// neither counts nor breaks the row of them.
class LayoutWatch {
 public:
  explicit LayoutWatch(int guard) : guard_(guard) {}
  // True when this reading makes the guard's number of unreadable pages in a row.
  bool Changed(PageVerdict verdict);

 private:
  int guard_;  // 0: never
  int unreadable_in_row_ = 0;
};

// Steps every face of a run shares.
bool IsPage(PageVerdict verdict);
RowOutcome OutcomeOf(PageVerdict verdict);
// A row's result as the page was read for it.
QueryRunWindow::RowResult RowResultOf(std::string keyword, PageReading reading);
// A pause of the run's clock that a stop ends at once.
void PauseRun(const QueryRun& run, std::chrono::milliseconds length);

// The thread routine of a run: the engine's home page, then for each of the run's rows the
// query's result page, repeated while it is empty or the security check, its count written
// into the row. A block sends the run into a cool-down and a fresh session before the same row
// is asked again; too many blocks in a row halt it, and so do layout_guard pages in a row the
// engine's file cannot read (the rows not asked stay 未查询). An outage (kOutageRows rows without
// any answer) is waited out the same way, its rows asked again. It returns as soon as the run is
// stopped.
//
// Without a window: give a QueryListAccess whose OnWindowThread runs the step at once on the
// caller's thread, a QueryRunWindow over it with a ledger whose current_run is the run's, and
// call QueryWorker on any thread (a desktop on a headless display gives the clock).
//
// With a proxy list (environment.egresses) the rows are spread over the egresses, each with a
// session of its own on a thread of its own (see RunEgressPool).
void QueryWorker(const QueryRun& run);

}  // namespace app
