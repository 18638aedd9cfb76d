// A query run over 1,000 keywords against the local TLS server (a home page, then result pages
// of about 100 KB of UTF-8 each), against a bare loop of TimedHttpRequest for the same addresses
// on this thread (the baseline). Each benchmark runs both in every iteration and reports the
// ratio of their times ("ratio": wall, "cpu_ratio": the whole process); the goal is at least
// 0.5. BM_RunAgainstBareLoop gives the worker a stand-in list on this thread that it reaches
// through sent messages; BM_ProgramRunAgainstBareLoop runs the whole program on a headless
// screen, the run started by its start button's handler and the real list following every row.
// Run by hand.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/startup/globals.h"
#include "app/startup/process_startup.h"
#include "app/query/fake_keyword_list.h"
#include "app/query/query_run_controller.h"
#include "app/search/search_address.h"
#include "app/search/search_home.h"
#include "platform/gfx/font_config.h"
#include "platform/net/internet_session.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/wait.h"
#include "resources/pictures.h"
#include "support/http_test_server.h"
#include "web/code_page_text.h"
#include "web/pump_wait.h"
#include "web/timed_http_request.h"

namespace {

namespace os = platform::os;
using test_support::HttpTestServer;
using test_support::ScriptedResponse;

constexpr int kKeywords = 1000;

std::string ResultPage() {
  std::string page = "<html><body><span>百度为您找到相关结果约1,234,567个</span>";
  while (page.size() < 100'000) page += "<div class=\"result\">相关搜索 关键词 网页 资讯</div>\n";
  return page + "</body></html>";
}

std::chrono::duration<double> ProcessCpu() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

struct Fixture {
  HttpTestServer server{{.tls = true}};
  os::SteadyClock clock;
  os::headless::HeadlessDisplay display;
  os::Desktop desktop{display, clock};
  app::testing_support::FakeKeywordList list{desktop};
  std::vector<std::string> keywords;

  Fixture() {
    ScriptedResponse home = ScriptedResponse::Text(
        R"(<input name="rsv_pq" value="c4f1e8a2"><input name="rsv_t" value="9a1b%2F">)");
    home.header_lines = {"Set-Cookie: BAIDUID=0123456789ABCDEF0123456789ABCDEF:FG=1; path=/"};
    server.On("/", home);
    server.On("/s", ScriptedResponse::Text(ResultPage()));
    platform::net::AddTrustedAuthority(server.AuthorityPem());
    setenv("SHOULU_SEARCH_HOME", server.BaseUrl().c_str(), 1);
    for (int i = 0; i < kKeywords; ++i) keywords.push_back("关键词 " + std::to_string(i));
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The worker's run to its end, this thread handling the list's steps as a window thread does.
void WorkerRun(Fixture& fixture, app::QueryRunController& controller) {
  fixture.list.Import(fixture.keywords);
  fixture.list.calls.clear();
  fixture.list.titles.clear();
  app::OnStartClick(controller);
  while (controller.Running()) {
    fixture.desktop.msg_wait_for_multiple_objects({}, os::INFINITE, 0xFF);
    web::DispatchPendingMessages(fixture.desktop);
  }
}

// The same result requests, one after another, with nothing around them.
std::size_t BareLoop(Fixture& fixture) {
  const app::SearchState state =
      app::FetchSearchState(app::SearchHomeAddress(), std::string(), std::stop_token());
  std::size_t bytes = 0;
  for (const std::string& keyword : fixture.keywords) {
    std::string address =
        app::SearchAddressFor(app::SearchHomeAddress(), state, web::Utf8ToGbk(keyword));
    bytes += web::TimedHttpRequest(fixture.desktop, address, {.conversion = 1}).size();
  }
  return bytes;
}

// Times the bare loop and then `run` in every iteration and reports their ratio; answers the
// number of rows the runs went through.
template <class Run>
double CompareWithBareLoop(benchmark::State& state, Fixture& fixture, Run run_once) {
  std::chrono::duration<double> bare{0}, run{0}, bare_cpu{0}, run_cpu{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto start_cpu = ProcessCpu();
    benchmark::DoNotOptimize(BareLoop(fixture));
    const auto middle = std::chrono::steady_clock::now();
    const auto middle_cpu = ProcessCpu();
    run_once();
    run += std::chrono::steady_clock::now() - middle;
    run_cpu += ProcessCpu() - middle_cpu;
    bare += middle - start;
    bare_cpu += middle_cpu - start_cpu;
  }
  const double requests = static_cast<double>(state.iterations()) * kKeywords;
  state.counters["bare_per_s"] = requests / bare.count();
  state.counters["run_per_s"] = requests / run.count();
  state.counters["ratio"] = bare.count() / run.count();
  state.counters["cpu_ratio"] = bare_cpu.count() / run_cpu.count();
  return requests;
}

void BM_RunAgainstBareLoop(benchmark::State& state) {
  Fixture& fixture = Shared();
  app::QueryRunController controller(fixture.desktop, fixture.list);
  const double requests =
      CompareWithBareLoop(state, fixture, [&] { WorkerRun(fixture, controller); });
  state.counters["steps_per_row"] = static_cast<double>(fixture.list.steps) / requests;
  fixture.list.steps = 0;
}
BENCHMARK(BM_RunAgainstBareLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's own window on the fixture's screen, its list refilled before every run.
void ProgramRun(Fixture& fixture) {
  app::KeywordList->Clear();
  for (const std::string& keyword : fixture.keywords) {
    const int row = app::KeywordList->InsertRow();
    app::KeywordList->SetCellText(row, 1, std::to_string(row));
    app::KeywordList->SetCellText(row, 2, web::Utf8ToGbk(keyword));
  }
  app::OnStartClick(*app::QueryRuns);
  while (app::QueryRuns->Running()) {
    fixture.desktop.msg_wait_for_multiple_objects({}, os::INFINITE, 0xFF);
    web::DispatchPendingMessages(fixture.desktop);
  }
}

void BM_ProgramRunAgainstBareLoop(benchmark::State& state) {
  Fixture& fixture = Shared();
  static const bool started = [&] {
    const std::span<const std::uint8_t> map = resources::FontMap();
    platform::gfx::LoadFontConfigText({reinterpret_cast<const char*>(map.data()), map.size()});
    return static_cast<bool>(app::StartProgram(fixture.desktop));
  }();
  if (!started) {
    state.SkipWithError("the program's window could not be made");
    return;
  }
  CompareWithBareLoop(state, fixture, [&] { ProgramRun(fixture); });
}
BENCHMARK(BM_ProgramRunAgainstBareLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
