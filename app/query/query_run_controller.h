#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "app/query/query_list_access.h"
#include "app/query/query_run_window.h"
#include "app/query/query_worker.h"
#include "app/query/row_result_sink.h"
#include "platform/os/thread.h"

namespace platform::os {
class Desktop;
}

namespace app {

// Starts and stops query runs. Lives on the window's thread: Start and Stop are its click
// handlers. A stop cancels the run's worker, which unwinds on its own, and leaves the window to
// the next run at once; a stopped run can change nothing in the window any more.
class QueryRunController {
 public:
  QueryRunController(platform::os::Desktop& desktop, QueryListAccess& list);
  // Stops the run and waits for every worker, handling the thread's messages meanwhile.
  ~QueryRunController();
  QueryRunController(const QueryRunController&) = delete;
  QueryRunController& operator=(const QueryRunController&) = delete;

  // Disables the start button and starts a run on a worker thread; nothing while one is going.
  // The first takes every row and the settings file's settings, read now.
  void Start();
  void Start(QueryRunOptions options);
  // A run that asks only `rows` (list rows from 1), in this order; nothing when it is empty.
  void StartRows(std::vector<int> rows);
  // A run that asks each engine of the settings only the rows `rows_of(engine)` gives (engines
  // from 0, in the settings' order); nothing when every engine's are empty.
  void StartEngineRows(const std::function<std::vector<int>(int engine)>& rows_of);
  // Told each row result of the runs started from now on; none: nobody is.
  void SetRowResultSink(std::shared_ptr<RowResultSink> sink) { sink_ = std::move(sink); }
  // Enables the start button and ends the run at once; while idle only the former.
  void Stop();

  bool Running() const { return ledger_->current_run != 0; }
  // Worker threads not yet ended: the current run's and those of stopped runs still unwinding.
  std::size_t WorkersAlive();

 private:
  struct Worker {
    std::stop_source stop;
    std::unique_ptr<platform::os::Thread> thread;
    std::uint64_t run = 0;
  };
  // Starts one engine's worker of run `run` on `list`; false when no thread could be had.
  bool StartWorker(std::uint64_t run, std::shared_ptr<QueryListAccess> list,
                   QueryEnvironment environment, QueryRunOptions options);
  void StartEngines(QueryRunOptions options,
                    const std::function<std::optional<std::vector<int>>(int engine)>& rows_of);
  void ForgetEndedWorkers();

  platform::os::Desktop& desktop_;
  QueryListAccess& list_;
  std::shared_ptr<QueryRunLedger> ledger_ = std::make_shared<QueryRunLedger>();
  std::uint64_t last_run_ = 0;
  std::vector<Worker> workers_;  // the current run's last
  std::shared_ptr<RowResultSink> sink_;
};

// The click handlers of the start and stop buttons.
void OnStartClick(QueryRunController& controller);
void OnStopClick(QueryRunController& controller);

}  // namespace app
