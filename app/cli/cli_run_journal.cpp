/*
 * Backs the command's journal interface with the program's journal file: it finds the newest run
 * over the same input and shard, starts or continues a run, records each row's result and looks up
 * earlier counts. LatestRun must come before BeginRun when a run is to be continued, since it
 * leaves the found run's ID in latest_. BeginRun then fixes the run that RecordRow writes to and
 * that PreviousCount is given. History is read through a second connection opened on first need.
 */
#include "app/cli/cli_run_journal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/journal/journal.h"
#include "app/journal/journal_history.h"
#include "app/search/engine_catalog.h"

namespace app::cli {
namespace {

class ProgramJournal final : public CliJournal {
 public:
  ProgramJournal(std::unique_ptr<Journal> journal, std::string source_name)
      : journal_(std::move(journal)), source_name_(std::move(source_name)) {}

  // Keyed by engine name (Baidu when none are chosen) and 0-based row; the first engine's result
  // is the row's own, engine e's is more[e - 1], and rows never asked are left out.
  std::optional<PriorRun> LatestRun(std::string_view input_sha256, const RunQuery& query) override {
    latest_ = journal_->FindLatestRun(input_sha256, ShardText(query.shard));
    if (!latest_) return std::nullopt;
    const std::vector<std::string>& engines = query.engines;
    const std::optional<JournalRun> run = journal_->LoadRun(*latest_, engines);
    if (!run) return std::nullopt;
    PriorRun prior;
    prior.query_template = run->query.query_template;
    if (run->query.engines) prior.engine_names = EngineNames(*run->query.engines);
    const std::size_t count = std::max<std::size_t>(engines.size(), 1);
    for (std::size_t e = 0; e < count; ++e) {
      const std::string name = engines.empty() ? std::string(kBaiduEngineName) : engines[e];
      EngineRows& rows = prior.engines[name];
      for (std::size_t i = 0; i < run->rows.size(); ++i) {
        const app::JournalRow& row = run->rows[i];
        JournalResult result{.count = row.count,
                             .outcome = row.outcome,
                             .attempts = row.attempts,
                             .answer = row.answer};
        if (e > 0) result = row.more[e - 1];
        if (result.outcome == RowOutcome::not_queried) continue;
        rows.emplace(static_cast<int>(i), JournalRow{.count = std::move(result.count),
                                                     .outcome = result.outcome,
                                                     .attempts = result.attempts,
                                                     .answer = std::move(result.answer)});
      }
    }
    return prior;
  }

  void BeginRun(std::string_view input_sha256, const std::vector<std::string>& keywords,
                const RunQuery& query, bool continue_latest) override {
    // Continuing reuses the run LatestRun found; when none was found, or a fresh run is wanted, a
    // new run is recorded with the template, the joined engine names and the shard text.
    run_ = continue_latest ? latest_ : std::nullopt;
    query_template_ = query.query_template;
    if (!run_) {
      run_ = journal_->RecordRun(keywords, source_name_, input_sha256,
                                 {.query_template = query.query_template,
                                  .engines = JoinedNames(query.engines),
                                  .shard = ShardText(query.shard)});
    }
  }

  void RecordRow(const std::string& engine, int index, const JournalRow& row) override {
    // With no run to write to, rows are dropped; the journal counts rows from 1, hence index + 1.
    if (run_) {
      journal_->RecordRowResult(*run_, index + 1, row.count, row.outcome, row.attempts, engine,
                                row.answer);
    }
  }

  void FinishRun() override {}
  std::optional<std::int64_t> RunId() const override { return run_; }

  bool KeepsHistory() override { return History() != nullptr; }

  std::optional<std::int64_t> PreviousCount(const std::string& keyword,
                                            const std::string& engine) override {
    JournalHistory* history = History();
    if (history == nullptr) return std::nullopt;
    return history->PreviousCount(keyword, query_template_, engine, run_);
  }

 private:
  // Read through a connection of its own, opened when first asked.
  JournalHistory* History() {
    // Tried only once: after a failure, every later call gets null without retrying or repeating
    // the message; an unusable journal gives no history and no message.
    if (!history_tried_) {
      history_tried_ = true;
      std::string error;
      if (journal_->usable()) history_ = JournalHistory::Open(journal_->path(), error);
      if (!history_ && !error.empty()) {
        std::fprintf(stderr, "shoulu: the journal's history cannot be read: %s\n", error.c_str());
      }
    }
    return history_.get();
  }

  std::unique_ptr<Journal> journal_;
  std::unique_ptr<JournalHistory> history_;
  bool history_tried_ = false;
  std::string query_template_;  // the begun run's
  std::string source_name_;
  std::optional<std::int64_t> latest_;  // the run LatestRun found
  std::optional<std::int64_t> run_;
};

}  // namespace

std::unique_ptr<CliJournal> OpenProgramJournal(std::string source_name, bool quiet) {
  std::unique_ptr<Journal> journal = Journal::Open({
      .path = Journal::DefaultPath(),
      .on_notice =
          [quiet](const JournalNotice& notice) {
            // Quiet mode silences the journal's notices.
            if (!quiet) std::fprintf(stderr, "%s\n", notice.message.c_str());
          },
  });
  // Without a journal file the run still goes on, with a NoJournal in its place.
  if (!journal) return std::make_unique<NoJournal>();
  return std::make_unique<ProgramJournal>(std::move(journal), std::move(source_name));
}

}  // namespace app::cli
