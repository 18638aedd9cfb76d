#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/query/query_run_controller.h"
#include "fake_keyword_list.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "support/http_test_server.h"
#include "watched_clock.h"

namespace app::testing_support {

// The BAIDUID the stand-in engine's home page sets, and the form values it holds.
inline constexpr char kBaiduId[] = "0123456789ABCDEF0123456789ABCDEF";
inline constexpr char kRsvPq[] = "c4f1e8a20001b2c3";
inline constexpr char kRsvT[] = "9a1bXq%2F+TkZ=";

// A result page (UTF-8) announcing `count` as the engine does, with or without "约".
std::string CountPage(std::string_view count, bool about = true);
std::string SecurityPage();

// The percent-decoded value of a query parameter of a request target.
std::string QueryParameter(std::string_view target, std::string_view name);

// Points the program's query runs at `engine`: SHOULU_SEARCH_HOME, SHOULU_EXTRA_CA naming a new
// file that holds the engine's authority, and no proxy variables. Answers the file's path for
// the caller to remove; empty when it could not be made.
std::string UseLocalEngine(const test_support::HttpTestServer& engine);

// A run on a headless desktop whose thread is the test's own (the window thread), against a
// local TLS server playing the search engine: its home page at "/", result pages at "/s" as
// the test scripts them. The environment points the run at the server and trusts its authority.
class QueryTest : public ::testing::Test {
 protected:
  using Script = std::function<test_support::ScriptedResponse(const std::string& keyword, int nth)>;

  QueryTest() = default;
  // A screen that shows a new picture every `frame_interval`.
  explicit QueryTest(platform::os::Clock::Duration frame_interval)
      : display(PacedScreen(frame_interval)) {}
  static platform::os::headless::HeadlessOptions PacedScreen(
      platform::os::Clock::Duration frame_interval) {
    platform::os::headless::HeadlessOptions options;
    options.frame_interval = frame_interval;
    return options;
  }

  void SetUp() override;
  void TearDown() override;

  // Result pages by keyword (UTF-8) and how often it was asked before (from 0).
  void AnswerResults(Script script);
  // Handles the thread's messages until `done` holds; false after 30 s of real time.
  bool PumpUntil(const std::function<bool()>& done);
  // Until the run has ended and its worker is gone.
  bool PumpUntilIdle();
  // The settings file the next run reads (the fixture's own XDG_CONFIG_HOME).
  void WriteSettings(std::string_view text);
  std::string SettingsPath() const;
  std::vector<test_support::RecordedRequest> Requests(std::string_view path) const;
  std::vector<std::string> AskedKeywords() const;

  WatchedClock clock;
  platform::os::headless::HeadlessDisplay display;
  platform::os::Desktop desktop{display, clock};
  FakeKeywordList list{desktop};
  test_support::HttpTestServer engine{test_support::HttpTestServer::Options{.tls = true}};
  std::unique_ptr<QueryRunController> controller;

 private:
  std::string authority_file_;
  std::string config_folder_;
  mutable std::mutex script_mutex_;
  Script script_;
  std::map<std::string, int> asked_;
};

}  // namespace app::testing_support
