/*
 * Checks the page script parser and the log format. The cases cover a CR LF script with a comment,
 * a blank line, several pages and a '*' fallback; paths holding a space or an empty query value;
 * the exact error text for each kind of bad line; and the text logged for one recorded request.
 */
#include "support/http_serve_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace test_support {
namespace {

// CR LF and LF endings are mixed, with a blank line between pages, to show that both endings and
// blank lines are accepted.
TEST(ServeScript, ReadsPagesWithTheirDirectives) {
  ScriptResult result = ParseServeScript(
      "# home page\r\n"
      "page /\r\n"
      "header Set-Cookie: BAIDUID=abc:FG=1\r\n"
      "header set-cookie: x=1\r\n"
      "body <input name=\"rsv_pq\" value=\"1\">\r\n"
      "body second line\r\n"
      "\n"
      "page /s\n"
      "status 302\n"
      "header Location: /\n"
      "delay-ms 25\n"
      "chunked\n"
      "close\n"
      "page /big\n"
      "body-size 1000\n"
      "reset-after 10\n"
      "page *\n"
      "never-answer\n");
  ASSERT_TRUE(result.script) << result.error;
  const ServeScript& script = *result.script;
  // Three paths are stored, because the '*' page goes to fallback and not into pages.
  ASSERT_EQ(script.pages.size(), 3u);
  const ScriptedResponse& home = script.pages.at("/");
  // The page sets no status, so it is expected to keep 200.
  EXPECT_EQ(home.status, 200);
  EXPECT_THAT(home.header_lines,
              ::testing::ElementsAre("Set-Cookie: BAIDUID=abc:FG=1", "set-cookie: x=1"));
  // The two body lines are joined by CR LF, and the line endings of the script itself are not part
  // of the body.
  EXPECT_EQ(home.body, "<input name=\"rsv_pq\" value=\"1\">\r\nsecond line");
  const ScriptedResponse& search = script.pages.at("/s");
  EXPECT_EQ(search.status, 302);
  EXPECT_EQ(search.delay, std::chrono::milliseconds(25));
  EXPECT_TRUE(search.chunked);
  EXPECT_TRUE(search.close_connection);
  EXPECT_EQ(script.pages.at("/big").generated_body_size, 1000u);
  EXPECT_EQ(script.pages.at("/big").reset_after_body_bytes, 10u);
  ASSERT_TRUE(script.fallback);
  EXPECT_TRUE(script.fallback->never_answer);
}

// Everything after "page " is the path, so a space inside the query and an empty value after '='
// both survive as keys.
TEST(ServeScript, KeepsTheQueryOfAPageWithItsSpaces) {
  ScriptResult result = ParseServeScript("page /s?wd=词 一\nbody x\npage /s?wd=\nbody y\n");
  ASSERT_TRUE(result.script) << result.error;
  EXPECT_EQ(result.script->pages.at("/s?wd=词 一").body, "x");
  EXPECT_EQ(result.script->pages.at("/s?wd=").body, "y");
}

TEST(ServeScript, NamesTheFirstBadLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Line numbers count blank lines too, as the third case shows; "-1" fails like "abc" because
  // negative numbers are refused, and a missing file is reported with its path as given.
  for (Case c :
       {Case{"status 200\n", "line 1: directive before page"},
        Case{"page /\nstatus abc\n", "line 2: expected a number after status"},
        Case{"page /\nstatus -1\n", "line 2: expected a number after status"},
        Case{"page /\n\nfrobnicate 1\n", "line 3: unknown directive frobnicate"},
        Case{"page\n", "line 1: page without path"},
        Case{"page /\nbody-file /nonexistent/file\n", "line 2: cannot read /nonexistent/file"}}) {
    ScriptResult result = ParseServeScript(c.text);
    EXPECT_FALSE(result.script) << c.text;
    EXPECT_EQ(result.error, c.error) << c.text;
  }
}

// The entry uses LF, keeps the header order, and records the body only by its length, 3 for "abc".
TEST(ServeScript, LogsRequestLineHeadersAndBodyLength) {
  RecordedRequest request;
  request.request_line = "GET /s?wd=x HTTP/1.1";
  request.header_lines = {"Host: 127.0.0.1", "Accept: */*"};
  request.body = "abc";
  EXPECT_EQ(LogEntry(request),
            "GET /s?wd=x HTTP/1.1\nHost: 127.0.0.1\nAccept: */*\nbody-length 3\n\n");
}

}  // namespace
}  // namespace test_support
