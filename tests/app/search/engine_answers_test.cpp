// What every engine makes of an answer before and beside its page: an HTTP status outside 2xx
// is never a page (a block when the engine asks to be left alone, else a server error), and
// the count is read by one rule whatever the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

#include "app/search/baidu_engine.h"
#include "app/search/engine_catalog.h"
#include "app/search/engine_description.h"
#include "app/search/http_answer.h"
#include "app/search/result_count.h"
#include "web/code_page_text.h"

namespace app {
namespace {

using std::chrono::seconds;

// Baidu with its own markers, and an engine described by a file alone.
std::vector<std::unique_ptr<SearchEngine>> BothKinds() {
  std::vector<std::unique_ptr<SearchEngine>> engines;
  engines.push_back(std::make_unique<BaiduEngine>("https://b.test"));
  engines.push_back(MakeSearchEngine({.name = "mine",
                                      .title = "Mine",
                                      .query = "https://m.test/s?q={query}",
                                      .count_before = {"百度为您找到相关结果约"},
                                      .count_after = "个"},
                                     ""));
  return engines;
}

std::string CountSentence(std::string_view count) {
  return "<span>>百度为您找到相关结果约" + std::string(count) + "个</span>";
}

WebResponse Answer(int status, std::string body, std::string headers = {}) {
  return WebResponse{.status = status,
                     .final_address = "https://b.test/s",
                     .headers = "HTTP/1.1 " + std::to_string(status) + " X\r\n" + headers,
                     .body = std::move(body)};
}

TEST(EngineAnswers, AStatusOutsideTwoHundredsIsNeverAPage) {
  struct Case {
    WebResponse response;
    PageVerdict verdict;
    std::optional<seconds> retry_after;
  };
  const Case cases[] = {
      {Answer(200, CountSentence("5")), PageVerdict::count, std::nullopt},
      // The engine's error page may even hold a count sentence: it is still no page.
      {Answer(503, CountSentence("5")), PageVerdict::server_error, std::nullopt},
      {Answer(503, "busy", "Retry-After: 120\r\n"), PageVerdict::blocked, seconds(120)},
      {Answer(503, "busy", "retry-after:  7 \r\n"), PageVerdict::blocked, seconds(7)},
      {Answer(429, "slow down"), PageVerdict::blocked, std::nullopt},
      {Answer(429, "slow down", "Retry-After: 30\r\n"), PageVerdict::blocked, seconds(30)},
      // A wait longer than a day is cut to a day; one that is no wait is none.
      {Answer(429, "", "Retry-After: 999999999\r\n"), PageVerdict::blocked, kLongestRetryAfter},
      {Answer(503, "", "Retry-After: soon\r\n"), PageVerdict::server_error, std::nullopt},
      {Answer(404, CountSentence("5")), PageVerdict::server_error, std::nullopt},
      {Answer(500, ""), PageVerdict::server_error, std::nullopt},
  };
  for (const std::unique_ptr<SearchEngine>& engine : BothKinds()) {
    for (const Case& c : cases) {
      const PageReading reading = engine->Classify(c.response);
      EXPECT_EQ(reading.verdict, c.verdict) << engine->HomeAddress() << " " << c.response.headers;
      EXPECT_EQ(reading.retry_after, c.retry_after) << c.response.headers;
    }
  }
}

TEST(EngineAnswers, ARetryAfterDateIsTheTimeUntilIt) {
  const auto now = std::chrono::system_clock::from_time_t(784111777);  // 1994-11-06 08:49:37
  EXPECT_EQ(RetryAfter("HTTP/1.1 503 X\r\nRetry-After: Sun, 06 Nov 1994 08:51:07 GMT\r\n", now),
            seconds(90));
  EXPECT_EQ(RetryAfter("Retry-After: Sun, 06 Nov 1994 08:00:00 GMT\r\n", now), seconds(0));
  EXPECT_EQ(RetryAfter("Retry-After: Sunday\r\n", now), std::nullopt);
  EXPECT_EQ(RetryAfter("Content-Length: 3\r\n", now), std::nullopt);
}

// Markup inside the sentence goes, and so do spaces and thousands separators; anything else
// left over makes the sentence no count, for Baidu as for any other engine.
TEST(EngineAnswers, EveryEngineReadsItsCountByOneRule) {
  struct Case {
    std::string count_text;
    PageVerdict verdict;
    std::string count;
  };
  const Case cases[] = {
      {"1,234,567", PageVerdict::count, "1234567"},
      {"<b>1,234</b>", PageVerdict::count, "1234"},
      {"<em>12</em> 345", PageVerdict::count, "12345"},
      {"=HYPERLINK(\"http://x\")", PageVerdict::no_count, ""},
      // A count with units is the number it means.
      {"1.2万", PageVerdict::count, "12000"},
      {"3亿", PageVerdict::count, "300000000"},
      {"1亿2,000万", PageVerdict::count, "120000000"},
      {"1.2.3万", PageVerdict::no_count, ""},
      {"12<b", PageVerdict::no_count, ""},
      {"-5", PageVerdict::no_count, ""},
  };
  for (const std::unique_ptr<SearchEngine>& engine : BothKinds()) {
    for (const Case& c : cases) {
      const PageReading reading = engine->Classify(Answer(200, CountSentence(c.count_text)));
      EXPECT_EQ(reading.verdict, c.verdict) << engine->HomeAddress() << " " << c.count_text;
      EXPECT_EQ(reading.count, c.count) << engine->HomeAddress() << " " << c.count_text;
    }
  }
}

// Units, decimals and separators as engines write them; what cannot be a whole count is none,
// so the page is unreadable rather than a number made up.
TEST(EngineAnswers, ACountWithUnitsIsTheNumberItMeans) {
  struct Case {
    std::string text;
    std::string digits;
  };
  const Case cases[] = {
      {"1.2万", "12000"},
      {"1.23456万", ""},  // a tenth of a result is no count
      {"1.2300万", "12300"},
      {"3亿", "300000000"},
      {"2.5亿", "250000000"},
      {"1,234万", "12340000"},
      {"1,234.5万", "12345000"},
      {" <b>12</b> 万", "120000"},
      {"1亿2,000万", "120000000"},
      {"1亿2000", "100002000"},
      {"0万", "0"},
      {"1,234", "1234"},
      {"0012", "0012"},  // digits alone come back as the page wrote them
      {"1.5", ""},       // a decimal without a unit
      {"1,234.5", ""},
      {"万", ""},
      {".5万", ""},
      {"1.万", ""},
      {"2万3亿", ""},  // units must fall
      {"2万3万", ""},
      {"1万20000", ""},  // a part no smaller than the unit before it
      {"1亿10000万", ""},
      {"1.2千", ""},
      {"99999999999亿", ""},  // beyond any page
  };
  for (const Case& c : cases) EXPECT_EQ(CountDigits(c.text), c.digits) << c.text;
}

}  // namespace
}  // namespace app
