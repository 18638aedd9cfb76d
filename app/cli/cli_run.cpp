#include "app/cli/cli_run.h"

#include <memory>

#include "app/cli/cli_run_list.h"
#include "app/query/query_worker.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/unicode/utf16.h"

namespace app::cli {

RunEnd RunKeywords(std::vector<std::string> keywords, const CliRunOptions& options) {
  namespace os = platform::os;
  // The run needs a desktop only for its clock and the calling thread's message queue; a
  // headless display that never gets a window serves, and no display is opened.
  os::headless::HeadlessOptions screen;
  screen.record_layered_frames = false;
  os::headless::HeadlessDisplay display(screen);
  std::unique_ptr<os::Clock> clock;
  if (options.time_scale == 1) {
    clock = std::make_unique<os::SteadyClock>();
  } else {
    clock = std::make_unique<os::AcceleratedClock>(options.time_scale);
  }
  os::Desktop desktop(display, *clock);
  QueryEnvironment environment = ReadQueryEnvironment(options.settings.proxy_file);
  if (!environment.proxy_problem.empty()) return RunEnd::refused;
  CliKeywordList list(std::move(keywords), options.on_row);
  auto ledger = std::make_shared<QueryRunLedger>();
  ledger->current_run = 1;
  bool halted = false;
  const QueryRun run{
      .desktop = desktop,
      .window = QueryRunWindow(list, ledger, 1),
      .environment = std::move(environment),
      .stop = options.stop,
      .options = {.settings = options.settings,
                  .on_cool_down = options.on_cool_down,
                  .on_cool_down_end = options.on_cool_down_end,
                  .on_halt =
                      [&](std::u16string_view notice) {
                        halted = true;
                        if (options.on_halt) {
                          options.on_halt(platform::unicode::Utf16ToUtf8(notice));
                        }
                      },
                  .on_egresses =
                      [&](const EgressCounts& counts) {
                        if (options.on_egresses) {
                          options.on_egresses(counts.working, counts.cooling, counts.retired);
                        }
                      }},
  };
  QueryWorker(run);
  if (options.stop.stop_requested()) return RunEnd::stopped;
  return halted ? RunEnd::halted : RunEnd::finished;
}

}  // namespace app::cli
