// The program with its run journal: the latest run restored at launch, the import recorded,
// the window menu's "继续查询" and "重查失败行" asking only their rows, each result recorded.
// Against a local TLS server playing the search engine, the journal in a temporary folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/journal/journal.h"
#include "app/query/query_fixture.h"
#include "app/window/import_action.h"
#include "app/window/run_journal.h"
#include "app/window/window_menu.h"
#include "program_fixture.h"
#include "support/http_test_server.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "web/pump_wait.h"

namespace app::testing {
namespace {

// What the local server answers for every page: the journal keeps it beside each result.
const RowAnswer kPage{.http_status = 200};

using test_support::HttpTestServer;
using test_support::RecordedRequest;
using test_support::ScriptedResponse;
using test_support::TempFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One list row or journal row as these tests compare them; built from a keyword alone it is
// not_queried with no count, which Journalled writes no result for.
struct Recorded {
  std::string keyword;
  std::string count{};
  RowOutcome outcome = RowOutcome::not_queried;
};

// Unlike ProgramOn, SetUp here does not start the program, so each test can write the journal
// before Start reads it.
class ProgramJournalTest : public ProgramOn<os::SteadyClock> {
 protected:
  // The program starts in each test, once its journal is made.
  void SetUp() override {
    ASSERT_TRUE(engine.Running());
    authority_file_ = testing_support::UseLocalEngine(engine);
    ASSERT_FALSE(authority_file_.empty());
    engine.On("/", ScriptedResponse::Text("<form><input name=\"rsv_pq\" value=\"1\"></form>"));
    // The count is the keyword's length; "none" has no count.
    engine.SetFallback([](const RecordedRequest& request) {
      // The count page carries the keyword's byte length, so every expected count follows from the
      // keyword: alpha gives 5, eta 3.
      const std::string keyword = testing_support::QueryParameter(request.Target(), "wd");
      if (keyword == "none") return ScriptedResponse::Text("<html>no count here</html>");
      return ScriptedResponse::Text(testing_support::CountPage(std::to_string(keyword.size())));
    });
  }

  // Releases the globals first so the run and its workers end before the server stops.
  void TearDown() override {
    ReleaseGlobals();
    engine.Stop();
    if (!authority_file_.empty()) unlink(authority_file_.c_str());
    unsetenv("SHOULU_SEARCH_HOME");
    unsetenv("SHOULU_EXTRA_CA");
  }

  // The journal lives in the test's temporary folder, so each test begins with none until
  // Journalled or the program writes one.
  std::filesystem::path JournalPath() const { return folder.path() / "journal.sqlite3"; }

  // A run in the journal, its rows' results as given.
  void Journalled(const std::vector<Recorded>& rows) {
    // Each call opens the journal afresh and records a new run, so a later call makes its run the
    // latest.
    auto journal = Journal::Open({.path = JournalPath()});
    ASSERT_TRUE(journal);
    std::vector<std::string> keywords;
    for (const Recorded& row : rows) keywords.push_back(row.keyword);
    const auto run = journal->RecordRun(keywords, "k.txt", "0");
    ASSERT_TRUE(run);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].outcome == RowOutcome::not_queried) continue;
      // Journal rows are numbered from 1, as the list's rows are; each result is recorded as
      // taking one request.
      journal->RecordRowResult(*run, static_cast<int>(i + 1), rows[i].count, rows[i].outcome, 1);
    }
  }

  // The program is given the journal path at start and reads the latest run from it then.
  void Start() {
    LoadProgramFonts();
    window = StartProgram(desktop, {.journal = JournalPath()});
    ASSERT_TRUE(window);
    Pump();
  }

  // The list as the window holds it.
  std::vector<Recorded> ListRows() const {
    std::vector<Recorded> rows;
    for (int row = 1; row <= KeywordList->GetRowCount(); ++row) {
      // Column 1 must hold the row's own number, as the import numbers it.
      EXPECT_EQ(KeywordList->GetCellText(row, 1), std::to_string(row));
      // Row data is read as a single outcome; with two engines the tests read it through
      // EngineOutcome instead.
      rows.push_back({KeywordList->GetCellText(row, 2), KeywordList->GetCellText(row, 3),
                      static_cast<RowOutcome>(KeywordList->GetRowData(row))});
    }
    return rows;
  }

  // The journal's latest run, read once the program has let go of it.
  std::vector<Recorded> JournalRows() {
    // The program's journal is closed first, since a journal already open elsewhere keeps a second
    // opening from recording (see ASecondProgramRunsWithoutTheJournalAndSaysSo).
    CloseRunJournal();
    auto journal = Journal::Open({.path = JournalPath()});
    EXPECT_TRUE(journal);
    std::vector<Recorded> rows;
    if (!journal) return rows;
    const auto run = journal->LoadLatestRun();
    if (!run) return rows;
    for (const JournalRow& row : run->rows) rows.push_back({row.keyword, row.count, row.outcome});
    return rows;
  }

  std::vector<std::string> MenuTexts() const {
    std::vector<std::string> texts;
    for (const directui::MenuItemRecord& item : WindowMenu->items()) {
      // Item texts come back in the program's ANSI encoding, hence the comparisons against
      // Gbk(...).
      if (item.kind == 0) texts.push_back(directui::WideToAnsi(item.text));
    }
    return texts;
  }

  // Chooses the menu item of this text as a click on it would.
  void ChooseMenuItem(std::u16string_view text) {
    for (const directui::MenuItemRecord& item : WindowMenu->items()) {
      if (item.text == text) {
        // Calls the item's routine directly, so no menu window has to be opened and clicked.
        directui::CallRoutine(item.action.routine);
        return;
      }
    }
    ADD_FAILURE() << "no such menu item";
  }

  // Polls in real time: dispatches the thread's messages, checks done, then sleeps 1 ms; false
  // after 30 s.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      web::DispatchPendingMessages(desktop);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // A run counts as ended only when it has stopped and every worker has exited, so a result still
  // being written is not missed.
  bool PumpUntilRunEnded() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      web::DispatchPendingMessages(desktop);
      if (!QueryRuns->Running() && QueryRuns->WorkersAlive() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Only /s requests are result pages; their wd parameters come back in the order the server
  // received them.
  std::vector<std::string> AskedKeywords() const {
    std::vector<std::string> asked;
    for (const RecordedRequest& request : engine.Requests()) {
      if (request.Path() == "/s") {
        asked.push_back(testing_support::QueryParameter(request.Target(), "wd"));
      }
    }
    return asked;
  }

  TempFolder folder;
  HttpTestServer engine{HttpTestServer::Options{.tls = true}};

 private:
  std::string authority_file_;
};

// Equality and PrintTo let gmock matchers compare Recorded rows and print them on failure.
bool operator==(const Recorded& a, const Recorded& b) {
  return a.keyword == b.keyword && a.count == b.count && a.outcome == b.outcome;
}
void PrintTo(const Recorded& r, std::ostream* out) {
  *out << "(" << r.keyword << ", " << r.count << ", " << static_cast<int>(r.outcome) << ")";
}

// A latest run left unfinished: two rows never asked (delta, zeta), three failed (security page,
// blocked, timed out), one counted and an empty keyword journalled with no_count_marker; the fifth
// keyword's quotes, semicolons and dashes must pass through the journal unchanged.
const std::vector<Recorded> kUnfinished = {
    {"alpha", "5", RowOutcome::count_read},
    {"", "", RowOutcome::no_count_marker},
    {"gamma", "", RowOutcome::security_page},
    {"delta", "", RowOutcome::not_queried},
    {"it's '; DROP TABLE rows; --", "", RowOutcome::blocked},
    {"zeta", "", RowOutcome::not_queried},
    {"eta", "", RowOutcome::timed_out},
};

TEST_F(ProgramJournalTest, TheLatestRunComesBackAsItWasAndTheTitleSaysItIsUnfinished) {
  // An older finished run is journalled first, so the list must come from the later kUnfinished
  // and not the first run.
  Journalled({{"old", "1", RowOutcome::count_read}});
  Journalled(kUnfinished);
  Start();
  EXPECT_EQ(ListRows(), kUnfinished);
  // Two rows have a result of seven: two not asked, three failed.
  EXPECT_EQ(desktop.window_text(window), u"Tarnel软件 — 上次查询未完成：2/7");
  // The two run items come right after the first item, whose text turns between putting the window
  // on top and cancelling that.
  EXPECT_THAT(MenuTexts(), ElementsAre(Gbk(u"窗口置顶"), Gbk(u"继续查询"), Gbk(u"重查失败行"),
                                       Gbk(u"重新解析"), Gbk(u"联系QQ"), Gbk(u"联系旺旺"),
                                       Gbk(u"打开官网"), Gbk(u"查询设置…"), Gbk(u"代理列表…")));
  // The run items stay when the first item changes.
  OnTopMostItem();
  EXPECT_THAT(MenuTexts(), ElementsAre(Gbk(u"取消置顶"), Gbk(u"继续查询"), Gbk(u"重查失败行"),
                                       Gbk(u"重新解析"), Gbk(u"联系QQ"), Gbk(u"联系旺旺"),
                                       Gbk(u"打开官网"), Gbk(u"查询设置…"), Gbk(u"代理列表…")));
}

TEST_F(ProgramJournalTest, AFinishedRunComesBackWithThePlainTitleAndMenu) {
  const std::vector<Recorded> finished = {{"alpha", "5", RowOutcome::count_read},
                                          {"none", "", RowOutcome::no_count_marker}};
  Journalled(finished);
  Start();
  EXPECT_EQ(ListRows(), finished);
  // Every row has a result, so nothing is offered to continue or retry and the title carries no
  // progress.
  EXPECT_EQ(desktop.window_text(window), u"Tarnel软件");
  EXPECT_THAT(MenuTexts(),
              ElementsAre(Gbk(u"窗口置顶"), Gbk(u"重新解析"), Gbk(u"联系QQ"), Gbk(u"联系旺旺"),
                          Gbk(u"打开官网"), Gbk(u"查询设置…"), Gbk(u"代理列表…")));
}

// Each run item only when it has rows to ask: "继续查询" for rows never asked, "重查失败行" for
// failed ones.
TEST_F(ProgramJournalTest, OnlyFailedRowsOfferOnlyTheRetry) {
  Journalled({{"alpha", "5", RowOutcome::count_read}, {"beta", "", RowOutcome::timed_out}});
  Start();
  const std::vector<std::string> texts = MenuTexts();
  ASSERT_GE(texts.size(), 3u);
  // With only a timed-out row left, the retry item stands alone in the second place.
  EXPECT_EQ(texts[1], Gbk(u"重查失败行"));
  EXPECT_EQ(texts[2], Gbk(u"重新解析"));
}

TEST_F(ProgramJournalTest, OnlyRowsNeverAskedOfferOnlyTheContinuation) {
  Journalled({{"alpha", "5", RowOutcome::count_read}, {"beta", "", RowOutcome::not_queried}});
  Start();
  const std::vector<std::string> texts = MenuTexts();
  ASSERT_GE(texts.size(), 3u);
  // With only a never-asked row left, the continue item stands alone in the second place.
  EXPECT_EQ(texts[1], Gbk(u"继续查询"));
  EXPECT_EQ(texts[2], Gbk(u"重新解析"));
}

// A page the engine file could not read is kept; once the file is mended "重新解析" reads it
// again into a count, in the list and the journal, without a request.
TEST_F(ProgramJournalTest, ReparseReadsTheKeptPagesAgainWithTheMendedEngineFile) {
  // A config folder inside the temporary folder, set as XDG_CONFIG_HOME through xdg, where the
  // engine file is written later.
  const std::filesystem::path config = folder.path() / "config";
  std::filesystem::create_directories(config / "shoulu" / "engines");
  const test_support::ScopedEnvironment xdg("XDG_CONFIG_HOME", config.c_str());
  // words gets a page whose count the engine's starting reading does not find, so it is recorded
  // as no_count_marker and its page kept.
  engine.On("/s?wd=words", ScriptedResponse::Text("<html>百度共找到42个</html>"));
  Journalled({{"alpha"}, {"words"}, {"none"}});
  Start();
  ChooseMenuItem(u"继续查询");
  ASSERT_TRUE(PumpUntilRunEnded());
  const std::vector<Recorded> asked = {{"alpha", "5", RowOutcome::count_read},
                                       {"words", "", RowOutcome::no_count_marker},
                                       {"none", "", RowOutcome::no_count_marker}};
  ASSERT_EQ(ListRows(), asked);
  // The request count before reparsing, to show reparsing asks nothing.
  const std::size_t requests = engine.Requests().size();

  // The mended file lists 百度共找到 among the phrases before a count and 个 after it, so words' kept
  // page now reads 42.
  std::ofstream(config / "shoulu" / "engines" / "baidu.ini")
      << "[engine]\nname = baidu\ntitle = 百度\n"
         "count_before = >百度为您找到相关结果约|>百度为您找到相关结果|百度共找到\n"
         "count_after = 个\n";
  ChooseMenuItem(u"重新解析");
  // It reads on a thread of its own; no run starts meanwhile.
  EXPECT_EQ(desktop.window_text(window), u"Tarnel软件 — 正在重新解析…");
  EXPECT_EQ(StartButton->disabled, 1);
  // Continue during the reparse must not start a run: Start stays disabled and QueryRuns is
  // checked not running afterwards.
  OnContinueQueryItem();
  ASSERT_TRUE(
      PumpUntil([this] { return desktop.window_text(window) != u"Tarnel软件 — 正在重新解析…"; }));
  EXPECT_EQ(StartButton->disabled, 0);
  EXPECT_FALSE(QueryRuns->Running());
  const std::vector<Recorded> mended = {{"alpha", "5", RowOutcome::count_read},
                                        {"words", "42", RowOutcome::count_read},
                                        {"none", "", RowOutcome::no_count_marker}};
  EXPECT_EQ(ListRows(), mended);
  // One row changed: words now 42, while alpha was already counted and none still has no count.
  EXPECT_EQ(desktop.window_text(window), u"Tarnel软件 — 重新解析：1 行已更新");
  EXPECT_EQ(engine.Requests().size(), requests) << "nothing is asked";
  // The journal holds the reparsed count as well as the list.
  EXPECT_EQ(JournalRows(), mended);
}

TEST_F(ProgramJournalTest, ContinueAsksTheRowsNotAskedAndRetryTheFailedOnesEachRecorded) {
  Journalled(kUnfinished);
  Start();
  ChooseMenuItem(u"继续查询");
  ASSERT_TRUE(PumpUntilRunEnded());
  // Continue asks only the never-asked rows, in row order.
  EXPECT_THAT(AskedKeywords(), ElementsAre("delta", "zeta"));
  ChooseMenuItem(u"重查失败行");
  ASSERT_TRUE(PumpUntilRunEnded());
  // Retry then asks the three failed rows; the empty keyword's no_count_marker row is not taken as
  // failed and is not asked.
  EXPECT_THAT(AskedKeywords(),
              ElementsAre("delta", "zeta", "gamma", "it's '; DROP TABLE rows; --", "eta"));
  // Each count is its keyword's length; 27 is the length of the fifth keyword.
  const std::vector<Recorded> expected = {
      {"alpha", "5", RowOutcome::count_read},
      {"", "", RowOutcome::no_count_marker},
      {"gamma", "5", RowOutcome::count_read},
      {"delta", "5", RowOutcome::count_read},
      {"it's '; DROP TABLE rows; --", "27", RowOutcome::count_read},
      {"zeta", "4", RowOutcome::count_read},
      {"eta", "3", RowOutcome::count_read},
  };
  EXPECT_EQ(ListRows(), expected);
  EXPECT_EQ(JournalRows(), expected);
}

// With two engines chosen each count column comes back with its own engine's results, the
// title counts a row done once every engine has it, and "继续查询" and "重查失败行" ask each
// engine its own rows, each result recorded under its engine.
TEST_F(ProgramJournalTest, EachEnginesResultsComeBackInItsColumnAndAreAskedOnItsOwn) {
  const std::filesystem::path config = folder.path() / "config";
  std::filesystem::create_directories(config / "shoulu" / "engines");
  // Two engines are chosen; sogou's file sends its queries to the local server's /web path, so its
  // requests can be told apart from the /s ones.
  std::ofstream(config / "shoulu" / "shoulu.ini") << "[query]\nengines = baidu,sogou\n";
  std::ofstream(config / "shoulu" / "engines" / "sogou.ini")
      << "[engine]\nname = sogou\ntitle = 搜狗\nquery = " << engine.BaseUrl()
      << "/web?query={query}\ncount_before = 找到约\ncount_after = 条\n";
  const test_support::ScopedEnvironment xdg("XDG_CONFIG_HOME", config.c_str());
  // Every sogou page reads 9.
  engine.On("/web", ScriptedResponse::Text("<p>找到约9条</p>"));
  {
    auto journal = Journal::Open({.path = JournalPath()});
    ASSERT_TRUE(journal);
    const auto run =
        journal->RecordRun(std::vector<std::string>{"alpha", "beta", "gamma"}, "k.txt", "0");
    ASSERT_TRUE(run);
    // Row 1 is counted by baidu but timed out for sogou, row 2 blocked by baidu and never asked of
    // sogou, row 3 never asked of baidu but counted 7 by sogou.
    journal->RecordRowResult(*run, 1, "5", RowOutcome::count_read, 1, "baidu");
    journal->RecordRowResult(*run, 2, "", RowOutcome::blocked, 1, "baidu");
    journal->RecordRowResult(*run, 1, "", RowOutcome::timed_out, 1, "sogou");
    journal->RecordRowResult(*run, 3, "7", RowOutcome::count_read, 1, "sogou");
  }
  Start();
  // Number, keyword and one count column per engine.
  ASSERT_EQ(KeywordList->GetColumnCount(), 4);
  struct Cells {
    std::string baidu, sogou;
    RowOutcome baidu_outcome, sogou_outcome;
  };
  const std::vector<Cells> restored = {{"5", "", RowOutcome::count_read, RowOutcome::timed_out},
                                       {"", "", RowOutcome::blocked, RowOutcome::not_queried},
                                       {"", "7", RowOutcome::not_queried, RowOutcome::count_read}};
  ASSERT_EQ(KeywordList->GetRowCount(), 3);
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    const Cells& c = restored[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(KeywordList->GetCellText(row, 3), c.baidu);
    EXPECT_EQ(KeywordList->GetCellText(row, 4), c.sogou);
    EXPECT_EQ(EngineOutcome(KeywordList->GetRowData(row), 0), c.baidu_outcome);
    EXPECT_EQ(EngineOutcome(KeywordList->GetRowData(row), 1), c.sogou_outcome);
  }
  // No row has a result from both engines, hence 0/3.
  EXPECT_EQ(desktop.window_text(window), u"Tarnel软件 — 上次查询未完成：0/3");

  // A sogou request's keyword is its query parameter; "?" marks a request without one.
  const auto sogou_asked = [this] {
    std::vector<std::string> asked;
    for (const RecordedRequest& request : engine.Requests()) {
      if (request.Path() == "/web") asked.push_back(request.QueryParameter("query").value_or("?"));
    }
    return asked;
  };
  // Continue asks each engine its own never-asked rows: gamma of baidu and beta of sogou.
  ChooseMenuItem(u"继续查询");
  ASSERT_TRUE(PumpUntilRunEnded());
  EXPECT_THAT(AskedKeywords(), ElementsAre("gamma"));
  EXPECT_THAT(sogou_asked(), ElementsAre("beta"));
  // Retry asks each engine its own failed rows: beta, blocked for baidu, and alpha, timed out for
  // sogou.
  ChooseMenuItem(u"重查失败行");
  ASSERT_TRUE(PumpUntilRunEnded());
  EXPECT_THAT(AskedKeywords(), ElementsAre("gamma", "beta"));
  EXPECT_THAT(sogou_asked(), ElementsAre("beta", "alpha"));

  CloseRunJournal();
  auto journal = Journal::Open({.path = JournalPath()});
  ASSERT_TRUE(journal);
  const std::vector<std::string> engines = {"baidu", "sogou"};
  // Loaded with both engine names, each row holds baidu's result and then a list with sogou's.
  const auto run = journal->LoadLatestRun(engines);
  ASSERT_TRUE(run);
  // A result restored and not asked again keeps the nothing its journal line held.
  const auto sogou = [](std::string count, RowAnswer answer) {
    return std::vector<JournalResult>{{std::move(count), RowOutcome::count_read, 1, answer}};
  };
  // beta's baidu count is 4, its length; alpha's and gamma's baidu results were restored, so no
  // answer follows them, and gamma's sogou 7 was restored too, so its answer is empty.
  EXPECT_THAT(
      run->rows,
      ElementsAre(JournalRow{"alpha", "5", RowOutcome::count_read, 1, sogou("9", kPage)},
                  JournalRow{"beta", "4", RowOutcome::count_read, 1, sogou("9", kPage), kPage},
                  JournalRow{"gamma", "5", RowOutcome::count_read, 1, sogou("7", {}), kPage}));
}

TEST_F(ProgramJournalTest, AnImportBecomesTheCurrentRunAndTheOldRunStays) {
  Journalled(kUnfinished);
  Start();
  // A file name outside ASCII and CRLF line ends: the run keeps the name and the hash of the
  // file's bytes as written.
  const std::filesystem::path file = folder.path() / "新词.txt";
  std::ofstream(file, std::ios::binary) << "one\r\ntwo\r\n";
  ImportKeywordFile(file.string());
  // The import replaces the restored unfinished run, so the title loses its progress.
  EXPECT_EQ(desktop.window_text(window), u"Tarnel软件");
  OnStartClick(*QueryRuns);
  ASSERT_TRUE(PumpUntilRunEnded());
  CloseRunJournal();
  auto journal = Journal::Open({.path = JournalPath()});
  ASSERT_TRUE(journal);
  // Both runs stay in the journal.
  ASSERT_EQ(journal->Runs().size(), 2u);
  const auto run = journal->LoadLatestRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->source_name, "新词.txt");
  EXPECT_EQ(run->source_sha256, Sha256Hex("one\r\ntwo\r\n"));
  ASSERT_EQ(run->rows.size(), 2u);
  // One request each: the journal keeps how many a result took.
  EXPECT_EQ(run->rows[0], (JournalRow{"one", "3", RowOutcome::count_read, 1, {}, kPage}));
  EXPECT_EQ(run->rows[1], (JournalRow{"two", "3", RowOutcome::count_read, 1, {}, kPage}));
  // The second entry of Runs() is the run journalled before the import, still holding all seven
  // rows.
  EXPECT_EQ(journal->LoadRun(journal->Runs()[1])->rows.size(), kUnfinished.size());
}

TEST_F(ProgramJournalTest, ASecondProgramRunsWithoutTheJournalAndSaysSo) {
  Journalled(kUnfinished);
  // A second opening of the journal, held for the whole test, so the program finds it taken.
  auto first = Journal::Open({.path = JournalPath()});
  ASSERT_TRUE(first);
  ::testing::internal::CaptureStderr();
  Start();
  const std::string told = ::testing::internal::GetCapturedStderr();
  // The program names on stderr the journal it could not take.
  EXPECT_THAT(told, HasSubstr(JournalPath().string()));
  // Without the journal no run is restored.
  EXPECT_EQ(KeywordList->GetRowCount(), 0);
  EXPECT_EQ(desktop.window_text(window), u"Tarnel软件 — 另一个窗口正在记录，本窗口不记录查询");
  // The program works on: an import and a run, nothing recorded.
  const std::filesystem::path file = folder.path() / "k.txt";
  std::ofstream(file, std::ios::binary) << "one\r\n";
  ImportKeywordFile(file.string());
  OnStartClick(*QueryRuns);
  ASSERT_TRUE(PumpUntilRunEnded());
  // "one" counts 3, its length, shown in the list though nothing is recorded.
  EXPECT_EQ(KeywordList->GetCellText(1, 3), "3");
  // The held journal's latest run is still the one journalled before the program started.
  EXPECT_EQ(first->LoadLatestRun()->rows.size(), kUnfinished.size());
}

}  // namespace
}  // namespace app::testing
