// An import while a query runs: the query's thread reads keywords and writes counts throughout.
#include <atomic>
#include <string>
#include <thread>

#include "tests/app/import/program_window_fixture.h"

namespace app::testing {
namespace {

// A keyword file whose line n holds `prefix` n.
std::string NumberedLines(const std::string& prefix, int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n) text += prefix + std::to_string(n) + "\r\n";
  return text;
}

// Whether a keyword read from a row is one a file put on that row.
bool BelongsToRow(const std::string& keyword, int row) {
  const std::string number = std::to_string(row);
  return keyword == "a" + number || keyword == "b" + number;
}

class ImportThreadsTest : public ProgramWindowTest {};

TEST_F(ImportThreadsTest, AnImportWhileAQueryWritesCountsLeavesEveryRowWhole) {
  const std::string first = KeywordFile(NumberedLines("a", 300), "a.txt");
  const std::string second = KeywordFile(NumberedLines("b", 200), "b.txt");
  ImportFile(first);

  std::atomic<bool> importing{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<int> writes{0};
  std::atomic<int> writes_while_importing{0};
  std::atomic<int> foreign_reads{0};  // a keyword read from a row no file put it on
  // Stands in for the query worker: reads each row's keyword, writes a count and an outcome.
  std::thread worker([&] {
    while (!stop.load()) {
      const int count = KeywordList->GetRowCount();
      for (int row = 1; row <= count && !stop.load(); ++row) {
        const std::string keyword = KeywordList->GetCellText(row, 2);
        if (!keyword.empty() && !BelongsToRow(keyword, row)) foreign_reads.fetch_add(1);
        KeywordList->SetCellText(row, 3, "c" + std::to_string(row));
        KeywordList->SetRowData(row, 1);
        writes.fetch_add(1);
        if (importing.load()) writes_while_importing.fetch_add(1);
      }
    }
    done.store(true);
  });
  const auto pump_until = [&](auto condition) {
    while (!condition()) {
      Pump();
      std::this_thread::yield();
    }
  };

  for (const std::string& file : {second, first, second}) {
    pump_until([&] { return writes.load() > 50; });
    writes.store(0);
    importing.store(true);
    ImportFile(file);
    importing.store(false);
  }
  pump_until([&] { return writes.load() > 300; });
  stop.store(true);
  pump_until([&] { return done.load(); });
  worker.join();

  EXPECT_GT(writes_while_importing.load(), 0) << "the query stood still during the imports";
  EXPECT_EQ(foreign_reads.load(), 0);
  const std::vector<RowTexts> rows = Rows();
  ASSERT_EQ(rows.size(), 200u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const RowTexts& row = rows[i];
    EXPECT_EQ(row.id, number);
    EXPECT_EQ(row.keyword, "b" + number);
    EXPECT_TRUE(row.count.empty() || row.count == "c" + number) << row.count;
  }
  EXPECT_EQ(ImportButton->SetDisabled(), 0);
}

}  // namespace
}  // namespace app::testing
