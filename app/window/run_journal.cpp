#include "app/window/run_journal.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/journal/journal.h"
#include "app/journal/journal_history.h"
#include "app/pages/page_keeper.h"
#include "app/pages/reparse_run.h"
#include "app/query/query_run_window.h"
#include "app/startup/globals.h"
#include "app/window/engine_columns.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/main_window.h"
#include "app/window/window_menu.h"
#include "platform/os/thread.h"

namespace app {
namespace {

// The program's journal; none without one. It belongs to the window's thread and is shared with
// the sinks the runs hold, so a worker still unwinding never writes into a closed one.
std::shared_ptr<Journal> ProgramJournal;
// The run the list holds, whose results are recorded; none without one.
std::optional<std::int64_t> ListRun;
// The pages kept beside it, for "重新解析"; there while the journal is.
std::shared_ptr<PageStore> ProgramPages;

// Records the results of one run's rows, and keeps the pages worth reading again; told on the
// worker's thread.
class JournalRowSink final : public RowResultSink {
 public:
  JournalRowSink(std::shared_ptr<Journal> journal, std::int64_t run,
                 std::shared_ptr<PageStore> pages)
      : journal_(std::move(journal)), run_(run), pages_(std::move(pages), run) {}
  void RowFinished(int row, std::string_view count, RowOutcome outcome, int attempts,
                   std::string_view engine, const RowAnswer& answer) override {
    journal_->RecordRowResult(run_, row, count, outcome, attempts, engine, answer);
  }
  void PageAnswered(int row, std::string_view engine, RowOutcome outcome, std::string_view count,
                    const WebResponse& page) override {
    pages_.RowAnswered(row, engine, outcome, count, page);
  }
  // pages_kept_mb is the run's, read when it starts.
  void RunStarts(const QuerySettings& settings) override {
    pages_.store().SetBound(PagesBoundBytes(settings.pages_kept_mb));
  }

 private:
  std::shared_ptr<Journal> journal_;
  std::int64_t run_;
  RunPageKeeper pages_;
};

void SetTitle(std::u16string_view note) {
  if (ProgramDesktop == nullptr || !MainWindow) return;
  std::u16string title = QueryTitle();
  if (!note.empty()) title.append(u" \u2014 ").append(note);
  ProgramDesktop->set_window_text(MainWindow, title);
}

std::u16string Ascii(const std::string& text) {
  return {text.begin(), text.end()};
}

std::u16string_view FaultNote(JournalFault fault) {
  switch (fault) {
    case JournalFault::in_use:
      return u"另一个窗口正在记录，本窗口不记录查询";
    case JournalFault::damaged:
      return u"查询记录已损坏，已移开并重新开始";
    case JournalFault::unavailable:
      break;
  }
  return u"查询记录不可用，本次不记录";
}

// Said at once on the standard error; the title follows on the window's thread.
void OnJournalNotice(const JournalNotice& notice) {
  std::fprintf(stderr, "%s\n", notice.message.c_str());
  const JournalFault fault = notice.fault;
  KeywordAccess.PostToWindowThread([fault] { SetTitle(FaultNote(fault)); });
}

// The run the list holds: its rows' results are recorded from the next query run on.
void UseRun(std::optional<std::int64_t> run) {
  ListRun = ProgramJournal ? run : std::nullopt;
  if (!QueryRuns) return;
  QueryRuns->SetRowResultSink(
      ProgramJournal && run ? std::make_shared<JournalRowSink>(ProgramJournal, *run, ProgramPages)
                            : nullptr);
}

// Each count column gets its own engine's results; a column whose engine the run never asked
// stays empty.
void FillList(const JournalRun& run) {
  KeywordList->Clear();
  int number = 0;
  for (const JournalRow& row : run.rows) {
    const int at = KeywordList->InsertRow();
    KeywordList->SetCellText(at, kIdColumn, std::to_string(++number));
    KeywordList->SetCellText(at, kKeywordColumn, row.keyword);
    if (!row.count.empty()) KeywordList->SetCellText(at, kCountColumn, row.count);
    int data = static_cast<int>(row.outcome);
    for (std::size_t e = 0; e < row.more.size(); ++e) {
      const JournalResult& more = row.more[e];
      const int engine = static_cast<int>(e + 1);
      if (!more.count.empty()) KeywordList->SetCellText(at, kCountColumn + engine, more.count);
      data = WithEngineOutcome(data, engine, more.outcome);
    }
    if (data != 0) KeywordList->SetRowData(at, data);
  }
  KeywordAccess.KeywordsChanged();
}

// Rows that some engine has still to ask, or failed.
std::size_t OpenRows(const JournalRun& run, std::size_t engines) {
  std::size_t open = 0;
  for (const JournalRow& row : run.rows) {
    for (std::size_t e = 0; e < engines; ++e) {
      const RowOutcome outcome = row.OutcomeOf(e);
      if (outcome == RowOutcome::not_queried || IsFailedOutcome(outcome)) {
        ++open;
        break;
      }
    }
  }
  return open;
}

// KeywordList's rows (from 1) whose outcome on the engine is wanted, in list order.
std::vector<int> ListRowsWhere(bool (*wanted)(RowOutcome), int engine) {
  std::vector<int> rows;
  if (!KeywordList) return rows;
  const int count = KeywordList->GetRowCount();
  for (int row = 1; row <= count; ++row) {
    if (wanted(EngineOutcome(KeywordList->GetRowData(row), engine))) rows.push_back(row);
  }
  return rows;
}

bool NotQueried(RowOutcome outcome) {
  return outcome == RowOutcome::not_queried;
}

// The run items for the list as it is: each offered while some engine has rows it would ask.
RunMenuItems RunItemsForList() {
  RunMenuItems items;
  const int engines = static_cast<int>(ListEngineNames().size());
  for (int engine = 0; engine < engines; ++engine) {
    items.continue_run = items.continue_run || !ListRowsWhere(NotQueried, engine).empty();
    items.retry_failed = items.retry_failed || !ListRowsWhere(IsFailedOutcome, engine).empty();
  }
  return items;
}

constexpr char16_t kReparsingNote[] = u"正在重新解析…";
// A reparse going on (its thread reads the pages and writes the journal); the window's thread's.
std::unique_ptr<platform::os::Thread> ReparseThread;
bool reparsing = false;

// The reparse ended: the list shows the journal's rows again, the title what changed.
void ShowReparsed(const ReparseCount& count) {
  reparsing = false;
  KeywordAccess.SetStartEnabled(true);
  if (!ProgramJournal || !KeywordList) return;
  if (!count.error.empty()) return SetTitle(u"重新解析失败");
  const std::vector<std::string> engines = ListEngineNames();
  if (const std::optional<JournalRun> run = ProgramJournal->LoadLatestRun(engines)) {
    FillList(*run);
    OfferRunMenuItems(RunItemsForList());
  }
  std::u16string note = u"重新解析：" + Ascii(std::to_string(count.rows_changed)) + u" 行已更新";
  if (count.pages_missing > 0) {
    note += u"，" + Ascii(std::to_string(count.pages_missing)) + u" 页缺失";
  }
  SetTitle(note);
}

}  // namespace

void OpenRunJournal(const std::filesystem::path& path) {
  ProgramJournal = Journal::Open({.path = path, .on_notice = OnJournalNotice});
  if (!ProgramJournal) return;
  ProgramPages = std::make_shared<PageStore>(PageStoreOptions{
      .folder = path.parent_path() / "pages",
      .on_problem =
          [](const std::string& line) { std::fprintf(stderr, "shoulu: %s\n", line.c_str()); },
  });
  if (!KeywordList) return;
  const std::vector<std::string> engines = ListEngineNames();
  const std::optional<JournalRun> run = ProgramJournal->LoadLatestRun(engines);
  if (!run) return;
  FillList(*run);
  OfferReparseMenuItem(true);
  UseRun(run->id);
  const std::size_t open = OpenRows(*run, engines.size());
  if (open == 0) return;
  const std::size_t total = run->rows.size();
  SetTitle(u"上次查询未完成：" + Ascii(std::to_string(total - open)) + u"/" +
           Ascii(std::to_string(total)));
  OfferRunMenuItems(RunItemsForList());
}

void RecordImportedRun(std::vector<std::string> keywords, const std::filesystem::path& source) {
  if (!QueryRuns || !QueryRuns->Running()) SetTitle({});
  if (!ProgramJournal) return UseRun(std::nullopt);
  UseRun(ProgramJournal->RecordRunLater(std::move(keywords), source.filename().string(), source));
  OfferReparseMenuItem(true);
}

void ForgetCurrentRun() {
  if (!QueryRuns || !QueryRuns->Running()) SetTitle({});
  UseRun(std::nullopt);
}

// Each engine is asked its own rows: those its column has no result for, or a failed one.
void OnContinueQueryItem() {
  if (reparsing) return SetTitle(kReparsingNote);
  if (QueryRuns) {
    QueryRuns->StartEngineRows([](int engine) { return ListRowsWhere(NotQueried, engine); });
  }
}

void OnRetryFailedItem() {
  if (reparsing) return SetTitle(kReparsingNote);
  if (QueryRuns) {
    QueryRuns->StartEngineRows([](int engine) { return ListRowsWhere(IsFailedOutcome, engine); });
  }
}

bool AddPreviousCounts(std::vector<ExportRow>& rows, const std::vector<std::string>& engines) {
  if (!ProgramJournal || !ProgramJournal->usable()) return false;
  std::string error;
  const std::unique_ptr<JournalHistory> history =
      JournalHistory::Open(ProgramJournal->path(), error);
  if (!history) {
    std::fprintf(stderr, "shoulu: the journal's history cannot be read: %s\n", error.c_str());
    return false;
  }
  // A list imported in the window records no query template: its series are those without one.
  for (ExportRow& row : rows) {
    for (std::size_t e = 0; e < engines.size(); ++e) {
      const std::optional<std::int64_t> previous =
          history->PreviousCount(row.keyword, "", engines[e], ListRun);
      if (e == 0) {
        row.previous = previous;
      } else if (e - 1 < row.more.size()) {
        row.more[e - 1].previous = previous;
      }
    }
  }
  return true;
}

void OnReparseItem() {
  if (!ProgramJournal || !KeywordList) return;
  if (reparsing) return SetTitle(kReparsingNote);
  if (QueryRuns && QueryRuns->Running()) return SetTitle(u"查询进行中，停止后再重新解析");
  const std::vector<std::int64_t> runs = ProgramJournal->Runs();
  if (runs.empty()) return SetTitle(u"没有可重新解析的查询");
  // The previous reparse ended: its end was shown.
  ReparseThread.reset();
  reparsing = true;
  // No run may write the journal's rows meanwhile.
  KeywordAccess.SetStartEnabled(false);
  SetTitle(kReparsingNote);
  ReparseThread = std::make_unique<platform::os::Thread>(
      [journal = ProgramJournal, pages = ProgramPages, run = runs.front()] {
        // The pages of the run just ended are all in their files first.
        if (pages) pages->Flush();
        const ReparseCount count = ReparseRun(*journal, run,
                                              {.folder = journal->path().parent_path() / "pages",
                                               .engines = KnownEngines(),
                                               .report = [](const std::string& line) {
                                                 std::fprintf(stderr, "shoulu: %s\n", line.c_str());
                                               }});
        if (count.error.empty()) {
          std::fprintf(stderr, "shoulu: reparse of run %lld: %d rows changed, %d pages missing\n",
                       static_cast<long long>(run), count.rows_changed, count.pages_missing);
        } else {
          std::fprintf(stderr, "shoulu: reparse: %s\n", count.error.c_str());
        }
        KeywordAccess.PostToWindowThread([count] { ShowReparsed(count); });
      });
}

void CloseRunJournal() {
  // A reparse still going on ends first; what it posts finds no journal.
  ReparseThread.reset();
  reparsing = false;
  if (QueryRuns) QueryRuns->SetRowResultSink(nullptr);
  ProgramJournal.reset();
  ListRun.reset();
  // Writes the pages still on their way.
  ProgramPages.reset();
}

}  // namespace app
