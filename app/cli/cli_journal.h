#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/row_outcome.h"

namespace app::cli {

// One engine's result of a row as the journal keeps it.
struct JournalRow {
  std::string count;  // code page 936
  RowOutcome outcome = RowOutcome::not_queried;
  int attempts = 0;  // the requests the result took
  RowAnswer answer{};
};

// What the command line needs of the journal: the latest run of an input, and a record of this
// run's rows as they come. Rows are 0-based indices into the input's keywords; engines are
// named as their files name them.
class CliJournal {
 public:
  virtual ~CliJournal() = default;

  // The rows that have a result, by row.
  using EngineRows = std::map<int, JournalRow>;
  struct PriorRun {
    // Every row has a result that is not a failure, of every engine asked for.
    bool finished = false;
    std::map<std::string, EngineRows> engines;  // by engine name; an engine never asked: none

    const EngineRows* RowsOf(const std::string& engine) const {
      const auto found = engines.find(engine);
      return found == engines.end() ? nullptr : &found->second;
    }
  };
  // The latest run of the input, with the results of `engines`.
  virtual std::optional<PriorRun> LatestRun(std::string_view input_sha256,
                                            const std::vector<std::string>& engines) = 0;
  // Starts recording a run of the input: a new one, or the latest one continued.
  virtual void BeginRun(std::string_view input_sha256, const std::vector<std::string>& keywords,
                        bool continue_latest) = 0;
  virtual void RecordRow(const std::string& engine, int index, const JournalRow& row) = 0;
  virtual void FinishRun() = 0;
};

// The journal of a program built without one: it knows no run and keeps nothing.
class NoJournal final : public CliJournal {
 public:
  std::optional<PriorRun> LatestRun(std::string_view, const std::vector<std::string>&) override {
    return std::nullopt;
  }
  void BeginRun(std::string_view, const std::vector<std::string>&, bool) override {}
  void RecordRow(const std::string&, int, const JournalRow&) override {}
  void FinishRun() override {}
};

}  // namespace app::cli
