// Reading a result page two ways, on the same page of about 100 KB of UTF-8 with ten result
// items in Baidu's markup: its announced count (the count markers, then the one count rule),
// the baseline, and whether a page is among its first items (the items' addresses and titles
// read, each address compared as a page). Reports each reading's time per page and
// "items_to_count", the items' time over the count's, in one run. Run by hand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/search/engine_description.h"
#include "app/search/page_indexing.h"
#include "app/search/result_count.h"
#include "web/text_between.h"

namespace {

std::string BaiduLikePage() {
  std::string page =
      "<html><head><meta charset=\"utf-8\"><title>site:shop.example.com_百度搜索</title></head>"
      "<body><div id=\"content_left\"><span class=\"nums_text\">百度为您找到相关结果约1,234,567个"
      "</span>";
  const std::string filler =
      "<p class=\"c-abstract\">收录量查询工具的摘要文字，页面中常见的中文内容与标点。</p>";
  for (int i = 1; i <= 10; ++i) {
    page += "<div class=\"result c-container new-pmd\" srcid=\"1599\" id=\"" + std::to_string(i) +
            "\" mu=\"https://shop.example.com/item?id=" + std::to_string(i) +
            "&amp;c=2\"><h3 class=\"c-title t\"><a href=\"http://www.baidu.com/link?url=Zq9" +
            std::to_string(i) + "\">第" + std::to_string(i) + "条 <em>商品</em> 标题</a></h3>";
    while (page.size() < static_cast<std::size_t>(i) * 10'000) page += filler;
    page += "</div>";
  }
  return page + "</div></body></html>";
}

void BM_CountAgainstItems(benchmark::State& state) {
  const std::string page = BaiduLikePage();
  const app::EngineDescription baidu = app::BuiltInBaidu();
  using Clock = std::chrono::steady_clock;
  Clock::duration counting{}, checking{};
  long long pages = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::string digits;
    for (const std::string& before : baidu.count_before) {
      digits = app::CountDigits(web::TextBetween(page, before, baidu.count_after));
      if (!digits.empty()) break;
    }
    benchmark::DoNotOptimize(digits);
    const Clock::time_point middle = Clock::now();
    const app::PageIndexing read =
        app::ReadPageIndexing(page, baidu, "http://www.shop.example.com/item?id=7&c=2");
    benchmark::DoNotOptimize(read);
    checking += Clock::now() - middle;
    counting += middle - start;
    ++pages;
    if (digits != "1234567" || read.verdict != app::IndexingVerdict::indexed) {
      state.SkipWithError("the page was not read as it should be");
      return;
    }
  }
  const double count_us = std::chrono::duration<double, std::micro>(counting).count() / pages;
  const double items_us = std::chrono::duration<double, std::micro>(checking).count() / pages;
  state.counters["count_us"] = count_us;
  state.counters["items_us"] = items_us;
  state.counters["items_to_count"] = items_us / count_us;
  state.counters["page_kb"] = static_cast<double>(page.size()) / 1024;
}
BENCHMARK(BM_CountAgainstItems);

}  // namespace

BENCHMARK_MAIN();
