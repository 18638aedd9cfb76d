// Reading and splitting a 1,000,000-line keyword file (mixed Chinese and ASCII; about 14 MB in
// code page 936, 17 MB in UTF-8) as the import does, against the plain way: read the file into
// a string and split it at CR LF into a std::vector<std::string>. x_baseline is the import's
// thread time as a multiple of the plain way's; peak_rss_MiB the process's peak resident size
// after the run (the plain way's text and pieces included).
//
// The whole import as the button runs it (the list cleared and refilled with a numbered row per
// line, on the program's window on a virtual screen) against the same plain way: x_baseline as
// above; import_peak_MiB and plain_peak_MiB what one import and one plain read-and-split raise
// the resident size by at their peak, and list_MiB what the filled list keeps.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/keywords/keyword_file.h"
#include "app/startup/globals.h"
#include "app/window/import_action.h"
#include "bench/support/thread_time.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_init.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/messages.h"
#include "platform/os/window_styles.h"
#include "web/code_page_text.h"

namespace {

constexpr int kLines = 1'000'000;

std::string KeywordsUtf8() {
  const char* words[] = {"关键词", "收录", "百度搜索", "手机", "seo", "价格", "怎么样", "教程"};
  std::string text;
  for (int line = 0; line < kLines; ++line) {
    text += words[line % 8];
    if (line % 3 == 0) text += ' ';
    text += words[(line / 8) % 8];
    text += std::to_string(line % 1000);
    text += "\r\n";
  }
  return text;
}

// The keyword file in both encodings, written once to the temporary folder.
struct KeywordFiles {
  KeywordFiles() {
    const std::string folder = std::filesystem::temp_directory_path().string();
    utf8 = folder + "/shoulu-bench-keywords-utf8-" + std::to_string(::getpid()) + ".txt";
    gbk = folder + "/shoulu-bench-keywords-gbk-" + std::to_string(::getpid()) + ".txt";
    const std::string text = KeywordsUtf8();
    std::ofstream(utf8, std::ios::binary) << text;
    std::ofstream(gbk, std::ios::binary) << web::Utf8ToGbk(text);
  }
  ~KeywordFiles() {
    std::filesystem::remove(utf8);
    std::filesystem::remove(gbk);
  }
  std::string utf8;
  std::string gbk;
};

const KeywordFiles& Files() {
  static const KeywordFiles files;
  return files;
}

std::vector<std::string> PlainReadAndSplit(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    pieces.emplace_back(text, start, end - start);
    start = end + 2;
  }
  return pieces;
}

std::vector<std::string> Import(const std::string& path) {
  return app::ReadKeywordFile(path).keywords;
}

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ImportAgainstPlainSplit(benchmark::State& state, bool utf8) {
  const std::string& path = utf8 ? Files().utf8 : Files().gbk;
  if (Import(path).size() != kLines || PlainReadAndSplit(path).size() != kLines) {
    state.SkipWithError("the file did not give one keyword a line");
    return;
  }
  bench_support::RunAgainst(
      state, [&] { benchmark::DoNotOptimize(PlainReadAndSplit(path)); },
      [&] { benchmark::DoNotOptimize(Import(path)); }, 3);
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

BENCHMARK_CAPTURE(BM_ImportAgainstPlainSplit, code_page_936, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportAgainstPlainSplit, utf8, true)->Unit(benchmark::kMillisecond);

namespace os = platform::os;

// The program's window on a virtual screen with the keyword list and the import button, made
// from the program's own global objects, as the import finds them.
struct ProgramWindow {
  ProgramWindow() {
    app::CreateGlobals();
    directui::InitFramework(desktop);
    app::ProgramDesktop = &desktop;
    desktop.register_class({.name = "ImportBench"});
    window = desktop.create_window({.class_name = "ImportBench",
                                    .style = os::WS_VISIBLE,
                                    .position = os::Point{50, 50},
                                    .size = os::Size{383, 343}});
    app::MainWindow = window;
    app::MainHost->Attach(desktop, window, {.caption_flags = 0});
    const std::string font = directui::WideToAnsi(u"微软雅黑");
    app::KeywordList->Create(
        app::MainHost->window, 12, 30, 359, 257,
        {.style = 0, .grid_lines = 3, .single_selection = 0, .font_face = font});
    app::KeywordList->AddColumn("ID", {.width = 45, .alignment = 1});
    app::KeywordList->AddColumn(directui::WideToAnsi(u"关键词"), {.width = 180});
    app::KeywordList->AddColumn(directui::WideToAnsi(u"收录量"), {.width = 120, .alignment = 1});
    app::ImportButton->Create(app::MainHost->window, 12, 292, 80, 40,
                              directui::WideToAnsi(u"导入关键词"), {.font_name = font});
  }
  ~ProgramWindow() {
    desktop.destroy_window(window);
    app::ReleaseGlobals();
    app::ProgramDesktop = nullptr;
    app::MainWindow = {};
  }

  os::headless::HeadlessDisplay display;
  os::SteadyClock clock;
  os::Desktop desktop{display, clock};
  os::Window window{};
};

// Resident sizes from the kernel, in MiB; the high-water mark can be set back to what is
// resident now.
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  }
  return 0;
}
double ResidentMiB() {
  return StatusMiB("VmRSS:");
}
// What `run` raises the resident size by at its peak.
double PeakRiseMiB(const std::function<void()>& run) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const double before = ResidentMiB();
  run();
  return StatusMiB("VmHWM:") - before;
}

void BM_ListImportAgainstPlainSplit(benchmark::State& state, bool utf8) {
  const std::string& path = utf8 ? Files().utf8 : Files().gbk;
  ProgramWindow program;
  const double empty_list = ResidentMiB();
  state.counters["import_peak_MiB"] = PeakRiseMiB([&] { app::ImportKeywordFile(path); });
  if (app::KeywordList->GetRowCount() != kLines) {
    state.SkipWithError("the import did not give one row a line");
    return;
  }
  state.counters["list_MiB"] = ResidentMiB() - empty_list;
  state.counters["plain_peak_MiB"] =
      PeakRiseMiB([&] { benchmark::DoNotOptimize(PlainReadAndSplit(path)); });
  bench_support::RunAgainst(
      state, [&] { benchmark::DoNotOptimize(PlainReadAndSplit(path)); },
      [&] { app::ImportKeywordFile(path); }, 3);
}

BENCHMARK_CAPTURE(BM_ListImportAgainstPlainSplit, code_page_936, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ListImportAgainstPlainSplit, utf8, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
