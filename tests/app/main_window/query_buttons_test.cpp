// The start and stop buttons of the real window drive a query run over the real list, against
// a local TLS server playing the search engine.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/query/query_fixture.h"
#include "program_fixture.h"
#include "support/http_test_server.h"
#include "web/pump_wait.h"

namespace app::testing {
namespace {

using test_support::HttpTestServer;
using test_support::RecordedRequest;
using test_support::ScriptedResponse;

// Runs the program on the steady clock, not a stepping one, because the run's requests go to a
// real local TLS server and take real time.
class ProgramQueryTest : public ProgramOn<os::SteadyClock> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.Running());
    // Points the program at the local server; an empty name means this failed, and TearDown
    // removes the file named here and unsets two environment variables so no later test inherits
    // them.
    authority_file_ = testing_support::UseLocalEngine(engine);
    ASSERT_FALSE(authority_file_.empty());
    engine.On("/", ScriptedResponse::Text("<form><input name=\"rsv_pq\" value=\"1\"></form>"));
    // Every other path answers by the wd parameter: alpha and beta get count pages whose grouping
    // commas the list drops (1,234,567 shows as 1234567), silent is never answered so a request
    // stays open, and any other keyword gets a page with no count.
    engine.SetFallback([](const RecordedRequest& request) {
      const std::string keyword = testing_support::QueryParameter(request.Target(), "wd");
      if (keyword == "alpha")
        return ScriptedResponse::Text(testing_support::CountPage("1,234,567"));
      if (keyword == "beta")
        return ScriptedResponse::Text(testing_support::CountPage("1,234", false));
      if (keyword == "silent") {
        ScriptedResponse silent;
        silent.never_answer = true;
        return silent;
      }
      return ScriptedResponse::Text("<html>no count here</html>");
    });
    // The program starts only once the server's answers are in place.
    ProgramOn::SetUp();
  }

  void TearDown() override {
    // The run stops and its workers end before the server goes.
    ReleaseGlobals();
    engine.Stop();
    if (!authority_file_.empty()) unlink(authority_file_.c_str());
    unsetenv("SHOULU_SEARCH_HOME");
    unsetenv("SHOULU_EXTRA_CA");
  }

  void Import(const std::vector<std::string>& keywords) {
    for (const std::string& keyword : keywords) {
      // InsertRow gives the new row's 1-based index; column 1 holds the row's number, column 2 the
      // keyword, and column 3 is left for the count the run writes.
      const int row = KeywordList->InsertRow();
      KeywordList->SetCellText(row, 1, std::to_string(row));
      KeywordList->SetCellText(row, 2, keyword);
    }
    Pump();
  }

  // Handles the thread's messages until `done` holds; false after 30 s of real time.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      web::DispatchPendingMessages(desktop);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void Click(const directui::Element& element) {
    display.click(CentreOf(element));
    Pump();
  }

  HttpTestServer engine{HttpTestServer::Options{.tls = true}};

 private:
  std::string authority_file_;
};

TEST_F(ProgramQueryTest, StartFillsEveryRowsCountAndComesBackWhenTheRunEnds) {
  Import({"alpha", "beta", "gamma"});
  Click(*StartButton);
  // Start is disabled as soon as the click is handled, before any answer arrives.
  EXPECT_EQ(StartButton->disabled, 1);
  ASSERT_TRUE(PumpUntil([] { return StartButton->disabled == 0; })) << "the run never ended";
  // gamma's page has no count, so its cell stays empty and its row data records no_count_marker.
  EXPECT_EQ(KeywordList->GetCellText(1, 3), "1234567");
  EXPECT_EQ(KeywordList->GetCellText(2, 3), "1234");
  EXPECT_EQ(KeywordList->GetCellText(3, 3), "");
  EXPECT_EQ(KeywordList->GetRowData(1), static_cast<int>(RowOutcome::count_read));
  EXPECT_EQ(KeywordList->GetRowData(3), static_cast<int>(RowOutcome::no_count_marker));
  EXPECT_FALSE(QueryRuns->Running());
  EXPECT_EQ(desktop.window_text(window), u"Tarnel软件");
}

TEST_F(ProgramQueryTest, StopEnablesStartAtOnceAndTheRowBeingQueriedStaysAsItWas) {
  Import({"silent", "alpha"});
  KeywordList->SetCellText(1, 3, "old");
  Click(*StartButton);
  // Waits until some result page has been asked for, so the run is under way when Stop is pressed.
  ASSERT_TRUE(PumpUntil([this] {
    for (const RecordedRequest& r : engine.Requests()) {
      if (r.Path() == "/s") return true;
    }
    return false;
  })) << "the run never asked for a result page";
  EXPECT_EQ(StartButton->disabled, 1);

  Click(*StopButton);
  // Stop gives Start back at once, though a worker may still be blocked on silent's unanswered
  // request.
  EXPECT_EQ(StartButton->disabled, 0);
  EXPECT_FALSE(QueryRuns->Running());
  // The workers are waited for so the cells are read only once nothing can still write them.
  ASSERT_TRUE(PumpUntil([] { return QueryRuns->WorkersAlive() == 0; }));
  // Row 1 keeps "old" because its answer never came; alpha's cell is still empty after the stop.
  EXPECT_EQ(KeywordList->GetCellText(1, 3), "old");
  EXPECT_EQ(KeywordList->GetCellText(2, 3), "");
}

}  // namespace
}  // namespace app::testing
