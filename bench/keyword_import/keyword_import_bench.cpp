// Reading and splitting a 1,000,000-line keyword file (mixed Chinese and ASCII; about 14 MB in
// code page 936, 17 MB in UTF-8) as the import does, against the plain way: read the file into
// a string and split it at CR LF into a std::vector<std::string>. x_baseline is the import's
// thread time as a multiple of the plain way's; peak_rss_MiB the process's peak resident size
// after the run (the plain way's text and pieces included).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/keyword_file.h"
#include "bench/support/thread_time.h"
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
  return app::KeywordsOfText(app::ReadKeywordFileText(path).text);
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

}  // namespace

BENCHMARK_MAIN();
