#include "app/window/run_journal.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/journal/journal.h"
#include "app/journal/journal_history.h"
#include "app/query/query_run_window.h"
#include "app/startup/globals.h"
#include "app/window/engine_columns.h"
#include "app/window/keyword_list_columns.h"
#include "app/window/main_window.h"
#include "app/window/window_menu.h"

namespace app {
namespace {

// The program's journal; none without one. It belongs to the window's thread and is shared with
// the sinks the runs hold, so a worker still unwinding never writes into a closed one.
std::shared_ptr<Journal> ProgramJournal;
// The run the list holds, whose results are recorded; none without one.
std::optional<std::int64_t> ListRun;

// Records the results of one run's rows; told on the worker's thread.
class JournalRowSink final : public RowResultSink {
 public:
  JournalRowSink(std::shared_ptr<Journal> journal, std::int64_t run)
      : journal_(std::move(journal)), run_(run) {}
  void RowFinished(int row, std::string_view count, RowOutcome outcome, int attempts,
                   std::string_view engine, const RowAnswer& answer) override {
    journal_->RecordRowResult(run_, row, count, outcome, attempts, engine, answer);
  }

 private:
  std::shared_ptr<Journal> journal_;
  std::int64_t run_;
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
      ProgramJournal && run ? std::make_shared<JournalRowSink>(ProgramJournal, *run) : nullptr);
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

}  // namespace

void OpenRunJournal(const std::filesystem::path& path) {
  ProgramJournal = Journal::Open({.path = path, .on_notice = OnJournalNotice});
  if (!ProgramJournal || !KeywordList) return;
  const std::vector<std::string> engines = ListEngineNames();
  const std::optional<JournalRun> run = ProgramJournal->LoadLatestRun(engines);
  if (!run) return;
  FillList(*run);
  UseRun(run->id);
  const std::size_t open = OpenRows(*run, engines.size());
  if (open == 0) return;
  const std::size_t total = run->rows.size();
  SetTitle(u"上次查询未完成：" + Ascii(std::to_string(total - open)) + u"/" +
           Ascii(std::to_string(total)));
  OfferRunMenuItems(true);
}

void RecordImportedRun(std::vector<std::string> keywords, const std::filesystem::path& source) {
  if (!QueryRuns || !QueryRuns->Running()) SetTitle({});
  if (!ProgramJournal) return UseRun(std::nullopt);
  UseRun(ProgramJournal->RecordRunLater(std::move(keywords), source.filename().string(), source));
}

void ForgetCurrentRun() {
  if (!QueryRuns || !QueryRuns->Running()) SetTitle({});
  UseRun(std::nullopt);
}

// Each engine is asked its own rows: those its column has no result for, or a failed one.
void OnContinueQueryItem() {
  if (QueryRuns) {
    QueryRuns->StartEngineRows([](int engine) { return ListRowsWhere(NotQueried, engine); });
  }
}

void OnRetryFailedItem() {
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

void CloseRunJournal() {
  if (QueryRuns) QueryRuns->SetRowResultSink(nullptr);
  ProgramJournal.reset();
  ListRun.reset();
}

}  // namespace app
