/*
 * Tests ExportRows, which writes keyword rows as an xlsx workbook or a CSV file according to the
 * path's extension. Each workbook is read back by a Python script using openpyxl, run as a child
 * process. The cells are compared with kRowCases, a table that pairs each row with its expected
 * cells and CSV line. Further tests cover naming through ExportTargetFor and DefaultExportName,
 * whole replacement of existing files and of link targets, and refusal to overwrite a file reached
 * only through an added extension. Over-long cell text must be cut in the workbook alone. Failed
 * writes, run through RunUnprivileged under read-only folders or a file size limit, must leave old
 * files untouched and print one error line.
 */
#include "app/keywords/keyword_export.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>

#include "platform/shell/child_process.h"
#include "tests/app/export/run_unprivileged.h"
#include "tests/platform/shell/stub_programs.h"

namespace app {
namespace {

using platform::shell::testing::ReadFile;
using platform::shell::testing::TempFolder;
using platform::shell::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kCi1 = "\xB4\xCA\xD2\xBB";  // 词一 in code page 936

// A cell as openpyxl reads it.
struct Cell {
  char type = '?';  // 's' text, 'n' number
  bool bold = false;
  std::string value;  // UTF-8; numbers as Python prints them
  // The defaulted equality lets EXPECT_EQ compare std::optional<Cell>, and the operator<< below
  // makes failure output readable.
  friend bool operator==(const Cell&, const Cell&) = default;
};
std::ostream& operator<<(std::ostream& out, const Cell& cell) {
  return out << cell.type << (cell.bold ? " bold " : " ") << '"' << cell.value << '"';
}

struct Workbook {
  std::vector<std::string> sheets;
  std::string freeze_panes;
  std::map<std::string, double> widths;
  // Cells are keyed by (row, column), counted from 1. Absent cells are empty in the sheet.
  std::map<std::pair<int, int>, Cell> cells;

  std::optional<Cell> at(int row, int column) const {
    auto found = cells.find({row, column});
    if (found == cells.end()) return std::nullopt;
    return found->second;
  }
  // The map orders by row first, so its last entry holds the greatest row. An empty sheet reports
  // 0.
  int last_row() const { return cells.empty() ? 0 : cells.rbegin()->first.first; }
};

// The reader sends titles and values as hex, which keeps text containing spaces or line breaks as
// a single token for >>. A trailing odd digit is dropped.
std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Reads a workbook with openpyxl, a reader that shares nothing with the writer.
std::optional<Workbook> ReadWorkbook(const std::string& path) {
  auto reader = platform::shell::ChildProcess::Start(SHOULU_PYTHON3, {SHOULU_READ_XLSX, path},
                                                     {.keep_errors = true});
  if (!reader) return std::nullopt;
  reader->wait();
  // A nonzero exit means the script could not read the file, and the caller gets nullopt.
  if (reader->exit_status() != 0) return std::nullopt;
  Workbook book;
  std::istringstream lines(reader->output());
  std::string kind;
  // The output is a stream of records tagged sheet, width or cell. Any other token is skipped one
  // word at a time.
  while (lines >> kind) {
    if (kind == "sheet") {
      std::string title;
      // Each sheet record overwrites freeze_panes, so with several sheets the last one's value is
      // kept.
      lines >> title >> book.freeze_panes;
      book.sheets.push_back(Unhex(title));
    } else if (kind == "width") {
      std::string letter;
      double width = 0;
      lines >> letter >> width;
      book.widths[letter] = width;
    } else if (kind == "cell") {
      int row = 0;
      int column = 0;
      Cell cell;
      int bold = 0;
      std::string value;
      lines >> row >> column >> cell.type >> bold >> value;
      cell.bold = bold != 0;
      cell.value = Unhex(value);
      // A later record for the same cell replaces the earlier one.
      book.cells[{row, column}] = cell;
    }
  }
  return book;
}

Cell Text(std::string value) {
  return {.type = 's', .bold = false, .value = std::move(value)};
}
Cell Number(std::string value) {
  return {.type = 'n', .bold = false, .value = std::move(value)};
}

// One row of the table: what the list holds, and what each format must show for it.
struct RowCase {
  const char* name;
  ExportRow row;
  // nullopt means the cell must be absent, as with an empty keyword or count.
  std::optional<Cell> id;
  std::optional<Cell> keyword;
  std::optional<Cell> count;
  const char* status;
  // The expected CSV line, without its trailing CRLF.
  const char* csv_line;
};

// Digit-only counts become numbers, while "007" and a 20-digit count stay text. Keywords starting
// with = + - @, or with a tab or CR, get a leading apostrophe in the CSV only, as does the count
// "\t1". Fields holding a comma, quote, CR or LF are quoted, with inner quotes doubled.
const RowCase kRowCases[] = {
    {"a Chinese keyword and a count",
     {"1", kCi1, "1234567", RowOutcome::count_read},
     Number("1"),
     Text("词一"),
     Number("1234567"),
     "成功",
     "1,词一,1234567,成功"},
    {"an empty keyword and an empty count",
     {"2", "", "", RowOutcome::not_queried},
     Number("2"),
     std::nullopt,
     std::nullopt,
     "未查询",
     "2,,,未查询"},
    {"a formula",
     {"3", "=1+1", "", RowOutcome::no_count_marker},
     Number("3"),
     Text("=1+1"),
     std::nullopt,
     "无收录量标记",
     "3,'=1+1,,无收录量标记"},
    {"an @ function",
     {"4", "@SUM(A1)", "", RowOutcome::security_page},
     Number("4"),
     Text("@SUM(A1)"),
     std::nullopt,
     "安全验证未通过",
     "4,'@SUM(A1),,安全验证未通过"},
    {"a count too long to be exact",
     {"5", "+1", "12345678901234567890", RowOutcome::timed_out},
     Number("5"),
     Text("+1"),
     Text("12345678901234567890"),
     "超时",
     "5,'+1,12345678901234567890,超时"},
    {"a count with a leading zero",
     {"6", "-2", "007", RowOutcome::no_page},
     Number("6"),
     Text("-2"),
     Text("007"),
     "无响应",
     "6,'-2,007,无响应"},
    {"quotes, a comma and a line break",
     {"7", "a,\"b\"\r\nc", "0", RowOutcome::count_read},
     Number("7"),
     Text("a,\"b\"\r\nc"),
     Number("0"),
     "成功",
     "7,\"a,\"\"b\"\"\r\nc\",0,成功"},
    {"a formula that also needs quotes",
     {"8", "=A1,\"x\"", "9007199254740992", RowOutcome::count_read},
     Number("8"),
     Text("=A1,\"x\""),
     Number("9007199254740992"),
     "成功",
     "8,\"'=A1,\"\"x\"\"\",9007199254740992,成功"},
    // A spreadsheet skips a leading tab or carriage return before it looks for a formula.
    {"a leading tab",
     {"9", "\t=SUM(A1)", "", RowOutcome::not_queried},
     Number("9"),
     Text("\t=SUM(A1)"),
     std::nullopt,
     "未查询",
     "9,'\t=SUM(A1),,未查询"},
    {"a leading carriage return",
     {"10", "\r+1", "\t1", RowOutcome::not_queried},
     Number("10"),
     Text("\r+1"),
     Text("\t1"),
     "未查询",
     "10,\"'\r+1\",'\t1,未查询"},
};

std::vector<ExportRow> TableRows() {
  std::vector<ExportRow> rows;
  for (const RowCase& c : kRowCases) rows.push_back(c.row);
  return rows;
}

// Each test gets a fresh TempFolder, so folder listings show only what that test wrote.
class ExportTest : public ::testing::Test {
 protected:
  // The files in the folder, hidden ones included.
  std::vector<std::string> FolderNames(const std::string& path) const {
    std::vector<std::string> names;
    // directory_iterator leaves out . and .., and the sort makes each listing comparable to a
    // fixed vector.
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder;
};

TEST_F(ExportTest, AWorkbookHoldsTheHeaderAndEveryRowAsAnIndependentReaderSeesIt) {
  const std::string path = folder / "收录量.xlsx";
  // ExportRows returns the path it wrote. Here that is the chosen path unchanged, Chinese name
  // included.
  ASSERT_EQ(ExportRows(TableRows(), path), path);

  const std::optional<Workbook> book = ReadWorkbook(path);
  ASSERT_TRUE(book.has_value());
  EXPECT_THAT(book->sheets, ElementsAre("收录量"));
  // Freezing at A2 keeps the header row in view while scrolling.
  EXPECT_EQ(book->freeze_panes, "A2");
  const char* header[] = {"ID", "关键词", "收录量", "状态"};
  for (int column = 1; column <= 4; ++column) {
    // The header cells are bold text, unlike the data cells.
    EXPECT_EQ(book->at(1, column), (Cell{'s', true, header[column - 1]})) << column;
  }
  int row = 2;
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(book->at(row, 1), c.id);
    EXPECT_EQ(book->at(row, 2), c.keyword);
    EXPECT_EQ(book->at(row, 3), c.count);
    EXPECT_EQ(book->at(row, 4), Text(c.status));
    ++row;
  }
  // No rows may follow the last case.
  EXPECT_EQ(book->last_row(), row - 1);
  // Wide enough for the longest count (20 digits) and the longest status word (7 characters).
  EXPECT_GE(book->widths.at("C"), 20);
  EXPECT_GE(book->widths.at("D"), 14);
  // Only the exported file remains, so no temporary file was left next to it.
  EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"收录量.xlsx"});
}

TEST_F(ExportTest, ACsvFileIsUtf8WithAByteOrderMarkCrLfAndDefusedFormulas) {
  const std::string path = folder / "收录量.CSV";
  ASSERT_EQ(ExportRows(TableRows(), path), path);

  // The file starts with the UTF-8 byte order mark, and every line, the header included, ends with
  // CRLF.
  std::string expected = "\xEF\xBB\xBFID,关键词,收录量,状态\r\n";
  for (const RowCase& c : kRowCases) expected += std::string(c.csv_line) + "\r\n";
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(ExportTest, AnEmptyListGivesTheHeaderAlone) {
  // An empty list still writes both formats, each holding only its header.
  ASSERT_TRUE(ExportRows({}, folder / "a.xlsx").has_value());
  ASSERT_TRUE(ExportRows({}, folder / "a.csv").has_value());

  const std::optional<Workbook> book = ReadWorkbook(folder / "a.xlsx");
  ASSERT_TRUE(book.has_value());
  EXPECT_EQ(book->last_row(), 1);
  EXPECT_EQ(book->at(1, 4), (Cell{'s', true, "状态"}));
  EXPECT_EQ(ReadFile(folder / "a.csv"), "\xEF\xBB\xBFID,关键词,收录量,状态\r\n");
}

TEST_F(ExportTest, TheNameDecidesTheFormat) {
  // Only a .csv extension, in any letter case, picks CSV. A name without an extension gets .xlsx
  // appended. A dot in a folder name or a leading dot does not count as an extension. Another
  // extension such as .txt is kept, and the file is written as a workbook.
  const struct {
    const char* chosen;
    const char* written;
    ExportFormat format;
  } cases[] = {
      {"list", "list.xlsx", ExportFormat::xlsx},
      {"list.xlsx", "list.xlsx", ExportFormat::xlsx},
      {"list.csv", "list.csv", ExportFormat::csv},
      {"list.Csv", "list.Csv", ExportFormat::csv},
      {"v1.2/list", "v1.2/list.xlsx", ExportFormat::xlsx},
      {".list", ".list.xlsx", ExportFormat::xlsx},
      {"list.txt", "list.txt", ExportFormat::xlsx},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    const ExportTarget target = ExportTargetFor(folder / c.chosen);
    EXPECT_EQ(target.path, folder / c.written);
    EXPECT_EQ(target.format, c.format);
  }

  // A name without an extension really is a workbook.
  const std::optional<std::string> written = ExportRows(TableRows(), folder / "list");
  ASSERT_EQ(written, folder / "list.xlsx");
  // An xlsx file is a zip archive, and zip files begin with "PK".
  EXPECT_THAT(ReadFile(*written).value_or(""), ::testing::StartsWith("PK"));
  ASSERT_TRUE(ReadWorkbook(*written).has_value());
}

TEST_F(ExportTest, TheProposedNameCarriesTheLocalTime) {
  std::tm time{};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 appears as 03 in the name.
  time.tm_year = 2024 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 5;
  time.tm_hour = 7;
  time.tm_min = 8;
  time.tm_sec = 9;
  EXPECT_EQ(DefaultExportName(time), "关键词收录量-20240305-070809.xlsx");
}

TEST_F(ExportTest, AnExistingFileIsReplacedWhole) {
  const std::string path = folder / "old.csv";
  // The old file is much longer than the new content, so any leftover tail would show in the
  // comparison.
  WriteFile(path, std::string(100000, 'x'));

  ASSERT_EQ(ExportRows({}, path), path);
  EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBFID,关键词,收录量,状态\r\n");
  // The directory listing proves no temporary file was left beside the replaced one.
  EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"old.csv"});
}

// A link chosen in the dialog stays a link: the file it leads to is replaced, from its own
// folder.
TEST_F(ExportTest, ALinkIsFollowedAndItsTargetReplaced) {
  ASSERT_EQ(::mkdir((folder / "real").c_str(), 0700), 0);
  WriteFile(folder / "real/old.csv", "old");
  // The link's target is relative, so it resolves from the link's own folder.
  ASSERT_EQ(::symlink("real/old.csv", (folder / "link.csv").c_str()), 0);

  ASSERT_EQ(ExportRows({}, folder / "link.csv"), folder / "link.csv");
  struct stat link {};
  ASSERT_EQ(::lstat((folder / "link.csv").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(ReadFile(folder / "real/old.csv"), "\xEF\xBB\xBFID,关键词,收录量,状态\r\n");
  // The link is still a link, and neither folder gains a temporary file.
  EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"link.csv", "real"}));
  EXPECT_EQ(FolderNames(folder / "real"), std::vector<std::string>{"old.csv"});
}

TEST_F(ExportTest, AnAddedExtensionNeverReplacesAFileTheDialogDidNotAskAbout) {
  // This file was never chosen, since the dialog was given "list" and the export adds .xlsx.
  WriteFile(folder / "list.xlsx", "kept");

  ::testing::internal::CaptureStderr();
  const std::optional<std::string> written = ExportRows(TableRows(), folder / "list");
  const std::string errors = ::testing::internal::GetCapturedStderr();

  // The export is refused with nullopt and exactly one line on stderr, and the existing file keeps
  // its content.
  EXPECT_EQ(written, std::nullopt);
  EXPECT_EQ(ReadFile(folder / "list.xlsx"), "kept");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// A text longer than a workbook cell holds (a keyword, or a count text of any engine) is cut
// there, said in one line, and every other row is kept; the CSV keeps the whole text.
TEST_F(ExportTest, ATextLongerThanACellIsCutInTheWorkbookOnlyAndSaidSo) {
  std::string long_text;
  for (int i = 0; i < 20000; ++i) long_text += kCi1;  // 40000 characters
  std::string whole;
  for (int i = 0; i < 20000; ++i) whole += "词一";
  const std::vector<ExportEngine> two = {{.name = "baidu", .title = "百度"},
                                         {.name = "sogou", .title = "搜狗"}};
  struct Case {
    const char* name;
    ExportRow row;
    std::span<const ExportEngine> engines;
    int column;  // the long cell's, from 1
    std::string csv_row;
  };
  // With two engines, the row's columns are id, keyword, first count, first status, second count
  // and second status. That puts the second engine's long count in column 5, as the CSV row shows.
  const Case cases[] = {
      {"a keyword",
       {"1", long_text, "", RowOutcome::not_queried},
       {},
       2,
       "1," + whole + ",,未查询"},
      {"a count text",
       {"1", kCi1, long_text, RowOutcome::count_read},
       {},
       3,
       "1,词一," + whole + ",成功"},
      {"the second engine's count text",
       {"1", kCi1, "5", RowOutcome::count_read, {{long_text, RowOutcome::count_read}}},
       two,
       5,
       "1,词一,5,成功," + whole + ",成功"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A second, ordinary row checks that cutting one cell keeps the other rows.
    const std::vector<ExportRow> rows = {c.row, {"2", kCi1, "7", RowOutcome::count_read}};
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(ExportRows(rows, folder / "long.xlsx", c.engines).has_value());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ExportRows(rows, folder / "long.csv", c.engines).has_value());

    // The workbook export prints one warning line, and the CSV export nothing, since the errors
    // are captured around the workbook only.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_THAT(errors, HasSubstr("cut to 32767 characters"));
    const std::optional<Workbook> book = ReadWorkbook(folder / "long.xlsx");
    ASSERT_TRUE(book.has_value());
    const std::optional<Cell> cell = book->at(2, c.column);
    ASSERT_TRUE(cell.has_value());
    // Each character of kCi1's text takes three UTF-8 bytes in the cell.
    EXPECT_EQ(cell->value.size(), 32767u * 3) << "32767 characters of three UTF-8 bytes";
    EXPECT_EQ(book->at(3, 3), Number("7")) << "the other rows are kept";
    const std::optional<std::string> csv = ReadFile(folder / "long.csv");
    ASSERT_TRUE(csv.has_value());
    // The CSV holds the untouched text, followed directly by the second row.
    EXPECT_THAT(*csv, HasSubstr("\r\n" + c.csv_row + "\r\n2,词一,7,成功"));
  }
}

TEST_F(ExportTest, AFailedWriteLeavesNothingBehindAndSaysSoOnce) {
  ::chmod(folder.path().c_str(), 0755);
  const std::string locked = folder / "locked";
  std::filesystem::create_directory(locked);
  WriteFile(locked + "/kept.xlsx", "kept");
  ::chmod(locked.c_str(), 0555);
  const std::string gone = folder / "gone";
  const std::vector<ExportRow> rows = TableRows();

  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"a read-only folder", locked + "/new.xlsx"},
      {"a read-only folder, csv", locked + "/new.csv"},
      {"replacing in a read-only folder", locked + "/kept.xlsx"},
      {"a folder that is gone", gone + "/new.xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string errors_path = folder / "errors.txt";
    // The lambda returns 1 on success, so a status of 0 means the export reported failure.
    const int status = testing::RunUnprivileged(
        errors_path, [&] { return ExportRows(rows, c.path).has_value() ? 1 : 0; });
    EXPECT_EQ(status, 0) << "the export reported success";
    const std::string errors = ReadFile(errors_path).value_or("");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(FolderNames(locked), std::vector<std::string>{"kept.xlsx"});
    EXPECT_EQ(ReadFile(locked + "/kept.xlsx"), "kept");
    // A failed export must not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(gone));
  }
}

TEST_F(ExportTest, AWriteThatRunsOutOfRoomLeavesTheOldFileAndNoHalfFile) {
  // A file size limit stands in for a full disk: writes past it fail.
  ::chmod(folder.path().c_str(), 0755);
  const std::string room = folder / "room";
  std::filesystem::create_directory(room);
  ::chmod(room.c_str(), 0777);
  std::vector<ExportRow> rows;
  // There are enough rows that writing either format passes the 16384-byte limit set below.
  for (int i = 1; i <= 5000; ++i) {
    rows.push_back({std::to_string(i), kCi1 + std::to_string(i), "1234", RowOutcome::count_read});
  }

  for (const char* name : {"full.xlsx", "full.csv"}) {
    SCOPED_TRACE(name);
    const std::string path = room + "/" + name;
    WriteFile(path, "kept");
    ::chmod(path.c_str(), 0666);
    const int status = testing::RunUnprivileged(folder / "errors.txt", [&] {
      const rlimit limit{.rlim_cur = 16384, .rlim_max = 16384};
      ::signal(SIGXFSZ, SIG_IGN);
      // Status 2 separates a failure to set the limit from the two export outcomes.
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
      return ExportRows(rows, path).has_value() ? 1 : 0;
    });

    EXPECT_EQ(status, 0) << "the export reported success";
    // The old content must survive a write that failed partway.
    EXPECT_TRUE(ReadFile(path) == "kept") << "the file was replaced";
    for (const std::string& left : FolderNames(room)) {
      // The export's temporary files start with a dot, so none may remain in the folder.
      EXPECT_NE(left.front(), '.') << "a temporary file was left behind: " << left;
    }
    const std::string errors = ReadFile(folder / "errors.txt").value_or("");
    // The single error line names the path that could not be written.
    EXPECT_THAT(errors, HasSubstr(path)) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

}  // namespace
}  // namespace app
