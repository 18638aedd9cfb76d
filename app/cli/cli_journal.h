#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/query/row_outcome.h"

namespace app::cli {

// One engine's result of a row as the journal keeps it.
struct JournalRow {
  std::string count;  // code page 936
  RowOutcome outcome = RowOutcome::not_queried;
  int attempts = 0;  // the requests the result took
  RowAnswer answer{};
};

// How a run asks: the query template, the engines by name in order, and the shard of the rows.
struct RunQuery {
  std::string query_template;
  std::vector<std::string> engines;
  Shard shard;
};

// Engines' names as a run records them and messages show them: "baidu,sogou".
inline std::string JoinedNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

// What the command line needs of the journal: the latest run of an input, and a record of this
// run's rows as they come. Rows are 0-based indices into the input's keywords; engines are
// named as their files name them.
class CliJournal {
 public:
  virtual ~CliJournal() = default;

  // The rows that have a result, by row.
  using EngineRows = std::map<int, JournalRow>;
  struct PriorRun {
    // How it was asked; none where that was not recorded (a list imported in the window, an
    // older journal), which any query may continue.
    std::optional<std::string> query_template;
    std::optional<std::vector<std::string>> engine_names;
    std::map<std::string, EngineRows> engines;  // by engine name; an engine never asked: none

    const EngineRows* RowsOf(const std::string& engine) const {
      const auto found = engines.find(engine);
      return found == engines.end() ? nullptr : &found->second;
    }
  };
  // The latest run of the input in the query's shard, with the results of the query's
  // engines.
  virtual std::optional<PriorRun> LatestRun(std::string_view input_sha256,
                                            const RunQuery& query) = 0;
  // Starts recording a run of the input: a new one asked as `query`, or the one LatestRun
  // found, continued.
  virtual void BeginRun(std::string_view input_sha256, const std::vector<std::string>& keywords,
                        const RunQuery& query, bool continue_latest) = 0;
  virtual void RecordRow(const std::string& engine, int index, const JournalRow& row) = 0;
  virtual void FinishRun() = 0;

  // Whether earlier counts are known: without a history every count would look new.
  virtual bool KeepsHistory() { return false; }
  // The keyword's (code page 936) newest counted result of the engine asked with the begun
  // run's template, from the runs before it; none when it has none.
  virtual std::optional<std::int64_t> PreviousCount(const std::string& /*keyword*/,
                                                    const std::string& /*engine*/) {
    return std::nullopt;
  }
  // The journal's id of the run BeginRun started or continued; none without one.
  virtual std::optional<std::int64_t> RunId() const { return std::nullopt; }
};

// The journal of a program built without one: it knows no run and keeps nothing.
class NoJournal final : public CliJournal {
 public:
  std::optional<PriorRun> LatestRun(std::string_view, const RunQuery&) override {
    return std::nullopt;
  }
  void BeginRun(std::string_view, const std::vector<std::string>&, const RunQuery&, bool) override {
  }
  void RecordRow(const std::string&, int, const JournalRow&) override {}
  void FinishRun() override {}
};

}  // namespace app::cli
