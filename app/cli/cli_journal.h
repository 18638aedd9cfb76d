#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/row_outcome.h"

namespace app::cli {

// A row's result as the journal keeps it.
struct JournalRow {
  std::string count;  // code page 936
  RowOutcome outcome = RowOutcome::not_queried;
};

// What the command line needs of the journal: the latest run of an input, and a record of this
// run's rows as they come. Rows are 0-based indices into the input's keywords.
class CliJournal {
 public:
  virtual ~CliJournal() = default;

  struct PriorRun {
    bool finished = false;
    std::map<int, JournalRow> rows;  // the rows that have a result
  };
  virtual std::optional<PriorRun> LatestRun(std::string_view input_sha256) = 0;
  // Starts recording a run of the input: a new one, or the latest one continued.
  virtual void BeginRun(std::string_view input_sha256, const std::vector<std::string>& keywords,
                        bool continue_latest) = 0;
  virtual void RecordRow(int index, const JournalRow& row) = 0;
  virtual void FinishRun() = 0;
};

// The journal of a program built without one: it knows no run and keeps nothing.
class NoJournal final : public CliJournal {
 public:
  std::optional<PriorRun> LatestRun(std::string_view) override { return std::nullopt; }
  void BeginRun(std::string_view, const std::vector<std::string>&, bool) override {}
  void RecordRow(int, const JournalRow&) override {}
  void FinishRun() override {}
};

}  // namespace app::cli
