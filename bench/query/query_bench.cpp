// A query run over 1,000 keywords against the local TLS server (a home page, then result pages
// of about 100 KB of UTF-8 each), against one libcurl handle fetching the same addresses over
// one kept-alive connection (the baseline). Each benchmark runs the baseline, a bare loop of
// TimedHttpRequest for the same addresses and the run in every iteration and reports the ratio
// of the baseline's time to the run's ("ratio": wall, "cpu_ratio": the whole process; the goal
// is at least 0.8 with no delay) and to the bare loop's ("client_ratio": what the client layer
// alone keeps of the baseline), and the CPU per row of the baseline and of the run.
// BM_RunAgainstBareLoop gives the worker a stand-in list on this thread that it reaches through
// sent messages; BM_ProgramRunAgainstBareLoop runs the whole program on a headless screen, the
// run started by its start button's handler and the real list following every row. Run by
// hand.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/query/fake_keyword_list.h"
#include "app/query/query_run_controller.h"
#include "app/search/search_address.h"
#include "app/search/search_home.h"
#include "app/startup/globals.h"
#include "app/startup/process_startup.h"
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

// A screen that shows a picture every 16 ms, as the program's X11 display does: the window
// then takes a run's rows once a frame, as it does there.
os::headless::HeadlessOptions LikeTheProgramsDisplay() {
  os::headless::HeadlessOptions options;
  options.frame_interval = std::chrono::milliseconds(16);
  return options;
}

struct Fixture {
  HttpTestServer server{{.tls = true}};
  os::SteadyClock clock;
  os::headless::HeadlessDisplay display{LikeTheProgramsDisplay()};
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
    // No settings file: the defaults, no delay between requests.
    setenv("XDG_CONFIG_HOME", "/nonexistent/shoulu-bench", 1);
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

std::size_t OnBody(char*, std::size_t size, std::size_t count, void* total) {
  *static_cast<std::size_t*>(total) += size * count;
  return size * count;
}

// The same addresses through one libcurl handle, its connection kept alive from one to the next.
std::size_t CurlLoop(Fixture& fixture) {
  const app::SearchState state =
      app::FetchSearchState(app::SearchHomeAddress(), std::string(), std::stop_token());
  CURL* easy = curl_easy_init();
  std::string pem = fixture.server.AuthorityPem();
  curl_blob authority{pem.data(), pem.size(), CURL_BLOB_COPY};
  curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &authority);
  std::size_t bytes = 0;
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
  for (const std::string& keyword : fixture.keywords) {
    const std::string address =
        app::SearchAddressFor(app::SearchHomeAddress(), state, web::Utf8ToGbk(keyword));
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_perform(easy);
  }
  curl_easy_cleanup(easy);
  return bytes;
}

struct Timed {
  std::chrono::duration<double> wall{0};
  std::chrono::duration<double> cpu{0};
};

template <class Work>
void Time(Timed& timed, Work work) {
  const auto start = std::chrono::steady_clock::now();
  const auto start_cpu = ProcessCpu();
  work();
  timed.wall += std::chrono::steady_clock::now() - start;
  timed.cpu += ProcessCpu() - start_cpu;
}

// Times the baseline, the bare loop and then `run` in every iteration and reports their
// ratios; answers the number of rows the runs went through.
template <class Run>
double CompareWithBareLoop(benchmark::State& state, Fixture& fixture, Run run_once) {
  Timed curl, bare, run;
  for (auto _ : state) {
    Time(curl, [&] { benchmark::DoNotOptimize(CurlLoop(fixture)); });
    Time(bare, [&] { benchmark::DoNotOptimize(BareLoop(fixture)); });
    Time(run, run_once);
  }
  const double requests = static_cast<double>(state.iterations()) * kKeywords;
  state.counters["curl_per_s"] = requests / curl.wall.count();
  state.counters["bare_per_s"] = requests / bare.wall.count();
  state.counters["run_per_s"] = requests / run.wall.count();
  state.counters["ratio"] = curl.wall.count() / run.wall.count();
  state.counters["cpu_ratio"] = curl.cpu.count() / run.cpu.count();
  state.counters["client_ratio"] = curl.wall.count() / bare.wall.count();
  // The whole process's CPU per row, the local server's share included: on a loaded machine
  // these move less than the wall-clock rates.
  state.counters["curl_cpu_us_per_row"] = curl.cpu.count() * 1e6 / requests;
  state.counters["run_cpu_us_per_row"] = run.cpu.count() * 1e6 / requests;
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
