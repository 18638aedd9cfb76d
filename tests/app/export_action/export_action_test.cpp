// "导出EXCEL" as a person uses it: a click, a name given in the save dialog, the list saved.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>

#include "app/journal/journal.h"
#include "app/keywords/export_cells.h"
#include "app/window/run_journal.h"
#include "platform/shell/child_process.h"
#include "tests/app/import/program_window_fixture.h"

namespace app::testing {
namespace {

using platform::shell::testing::AwaitFile;
using platform::shell::testing::WriteFile;
using ::testing::Contains;
using ::testing::Optional;

// The cells of a workbook's first sheet as an independent reader (openpyxl) finds them:
// (row, column) from 1 -> the value as text, UTF-8.
using Cells = std::map<std::pair<int, int>, std::string>;

std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::optional<Cells> ReadCells(const std::string& path) {
  auto reader = platform::shell::ChildProcess::Start(SHOULU_PYTHON3, {SHOULU_READ_XLSX, path},
                                                     {.keep_errors = true});
  if (!reader) return std::nullopt;
  reader->wait();
  if (reader->exit_status() != 0) return std::nullopt;
  Cells cells;
  std::istringstream lines(reader->output());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind, type, bold, value;
    int row = 0, column = 0;
    if (!(fields >> kind) || kind != "cell") continue;
    fields >> row >> column >> type >> bold >> value;
    cells[{row, column}] = Unhex(value);
  }
  return cells;
}

// The rows below the header, each as its four cells (missing cells empty).
std::vector<std::vector<std::string>> BodyRows(const Cells& cells) {
  std::vector<std::vector<std::string>> rows;
  const int last = cells.empty() ? 0 : cells.rbegin()->first.first;
  for (int row = 2; row <= last; ++row) {
    std::vector<std::string> texts;
    for (int column = 1; column <= 4; ++column) {
      const auto found = cells.find({row, column});
      texts.push_back(found == cells.end() ? "" : found->second);
    }
    rows.push_back(std::move(texts));
  }
  return rows;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class ExportActionTest : public ProgramWindowTest {
 protected:
  // The save dialog answers as told; its record of having started is that of this dialog.
  void SaveDialog(const platform::shell::testing::StubBehaviour& behaviour) {
    stubs.Add("zenity", behaviour);
    std::filesystem::remove(stubs.StartedRecord("zenity"));
  }
  void Export() { Click(CentreOf(kExportRect)); }
};

TEST_F(ExportActionTest, TheListIsSavedWhereTheDialogSays) {
  ImportFile(KeywordFile("词一\r\nabc\r\n\r\n"));
  KeywordList->SetCellText(1, 3, "1234");
  KeywordList->SetRowData(1, static_cast<int>(RowOutcome::count_read));
  KeywordList->SetRowData(2, static_cast<int>(RowOutcome::timed_out));
  const std::string saved = desktop_folder + "/收录.xlsx";
  SaveDialog({.answer = saved});

  Export();

  EXPECT_THAT(stubs.Arguments("zenity"), Optional(Contains("--save")));
  const std::optional<Cells> cells = ReadCells(saved);
  ASSERT_TRUE(cells.has_value()) << "no workbook at " << saved;
  EXPECT_EQ(cells->at({1, 2}), "关键词");
  EXPECT_EQ(BodyRows(*cells),
            (std::vector<std::vector<std::string>>{
                {"1", "词一", "1234", std::string(OutcomeWord(RowOutcome::count_read))},
                {"2", "abc", "", std::string(OutcomeWord(RowOutcome::timed_out))},
                {"3", "", "", std::string(OutcomeWord(RowOutcome::not_queried))},
            }));
}

TEST_F(ExportActionTest, ACancelledDialogWritesNothing) {
  ImportFile(KeywordFile("abc\r\n"));
  const std::set<std::string> before = FilesIn(desktop_folder);
  SaveDialog({.exit_status = 1});

  Export();

  EXPECT_TRUE(std::filesystem::exists(stubs.StartedRecord("zenity"))) << "no dialog opened";
  EXPECT_EQ(FilesIn(desktop_folder), before);
  EXPECT_EQ(KeywordList->GetRowCount(), 1);
}

// A query writes "<round>-<row>" into each row in turn, round after round, while the list is
// exported: the file holds the rows as they stood at the click, at one moment of the query.
TEST_F(ExportActionTest, AnExportDuringARunSavesTheRowsAsTheyStoodAtTheClick) {
  constexpr int kRows = 100;
  std::string lines;
  for (int n = 1; n <= kRows; ++n) lines += "k" + std::to_string(n) + "\r\n";
  ImportFile(KeywordFile(lines));

  std::atomic<int> round{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    while (!stop.load()) {
      const int r = round.fetch_add(1) + 1;
      for (int row = 1; row <= kRows && !stop.load(); ++row) {
        KeywordList->SetCellText(row, 3, std::to_string(r) + "-" + std::to_string(row));
      }
    }
    done.store(true);
  });
  while (round.load() < 3) Pump();

  const std::string saved = desktop_folder + "/run.xlsx";
  const std::string go = stubs.folder() / "go";
  SaveDialog({.answer = saved, .wait_for = go});
  int round_at_dialog = 0;
  std::thread user([&] {
    ASSERT_TRUE(AwaitFile(stubs.StartedRecord("zenity")));
    round_at_dialog = round.load();
    // The query goes on behind the dialog for two more rounds.
    while (round.load() < round_at_dialog + 2) std::this_thread::yield();
    WriteFile(go, "");
  });
  Export();
  user.join();
  stop.store(true);
  while (!done.load()) Pump();
  worker.join();

  const std::optional<Cells> cells = ReadCells(saved);
  ASSERT_TRUE(cells.has_value());
  const auto rows = BodyRows(*cells);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  // Rows 1..k written in one round, the rest in the round before: one moment of the query.
  std::vector<int> rounds;
  for (int n = 1; n <= kRows; ++n) {
    const std::vector<std::string>& row = rows[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(row[0], std::to_string(n));
    EXPECT_EQ(row[1], "k" + std::to_string(n));
    const std::size_t dash = row[2].find('-');
    ASSERT_NE(dash, std::string::npos) << row[2];
    EXPECT_EQ(row[2].substr(dash + 1), std::to_string(n));
    rounds.push_back(std::stoi(row[2].substr(0, dash)));
  }
  EXPECT_TRUE(std::is_sorted(rounds.rbegin(), rounds.rend())) << "rows of different moments";
  EXPECT_LE(rounds.front() - rounds.back(), 1) << "rows of different moments";
  EXPECT_LE(rounds.front(), round_at_dialog) << "counts written after the click were saved";
}

// With the run journal each count shows what changed since the keyword's previous counted
// result, from runs before the list's own.
TEST_F(ExportActionTest, WithTheJournalEachCountShowsWhatChangedSinceTheRunBefore) {
  const std::filesystem::path path =
      std::filesystem::path(desktop_folder).parent_path() / "state" / "journal.sqlite3";
  {
    auto journal = Journal::Open({.path = path});
    ASSERT_TRUE(journal);
    const std::vector<std::string> keywords = {Gbk(u"升"), Gbk(u"降"), Gbk(u"平"), Gbk(u"空")};
    const auto run = journal->RecordRun(keywords, "old.txt", "old");
    ASSERT_TRUE(run);
    journal->RecordRowResult(*run, 1, "1000", RowOutcome::count_read, 1);
    journal->RecordRowResult(*run, 2, "2000", RowOutcome::count_read, 1);
    journal->RecordRowResult(*run, 3, "300", RowOutcome::count_read, 1);
    journal->RecordRowResult(*run, 4, "9", RowOutcome::count_read, 1);
  }
  OpenRunJournal(path);
  ImportFile(KeywordFile(Gbk(u"升\r\n降\r\n平\r\n空\r\n新\r\n")));
  const char* counts[] = {"2234", "1944", "300", "", "77"};
  for (int row = 1; row <= 5; ++row) {
    KeywordList->SetCellText(row, 3, counts[row - 1]);
    KeywordList->SetRowData(
        row, static_cast<int>(row == 4 ? RowOutcome::no_count_marker : RowOutcome::count_read));
  }
  const std::string saved = desktop_folder + "/变化.csv";
  SaveDialog({.answer = saved});

  Export();
  CloseRunJournal();

  std::ifstream in(saved, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text,
            "\xEF\xBB\xBFID,关键词,收录量,变化,状态\r\n"
            "1,升,2234,\"+1,234\",成功\r\n"
            "2,降,1944,\u221256,成功\r\n"
            "3,平,300,,成功\r\n"
            "4,空,,,无收录量标记\r\n"
            "5,新,77,新,成功\r\n");
}

}  // namespace
}  // namespace app::testing
