// The store of kept pages: pages written off the caller's thread, the folder kept within its
// bound (the oldest first), a row's page replaced; and the keeper's choice of pages.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "app/pages/page_keeper.h"
#include "app/pages/page_store.h"
#include "support/temp_folder.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A page that packs to about `bytes`: random hex digits pack to half their size.
KeptPage Page(int row, std::size_t bytes = 4000, std::string engine = "baidu") {
  static std::mt19937 random(7);
  std::string body;
  for (std::size_t i = 0; i < bytes * 2; ++i) body += "0123456789abcdef"[random() % 16];
  return KeptPage{.run = 3,
                  .row = row,
                  .engine = std::move(engine),
                  .http_status = 200,
                  .outcome = RowOutcome::no_count_marker,
                  .body = std::move(body)};
}

// The page files of the folder, by name, and their bytes together.
std::vector<std::string> PageNames(const fs::path& folder, std::uint64_t* bytes = nullptr) {
  std::vector<std::string> names;
  if (bytes) *bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
    if (bytes && names.back().ends_with(".page.zst")) *bytes += entry.file_size();
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PageStore, PagesAreWrittenPrivatelyAndReadBack) {
  const test_support::TempFolder temp;
  const fs::path folder = temp.path() / "state" / "pages";
  {
    PageStore store({.folder = folder});
    store.Keep(Page(1));
    store.Keep(Page(2, 100, "sogou"));
  }  // the store writes what is queued before it ends
  EXPECT_THAT(PageNames(folder), ElementsAre("3-1-baidu.page.zst", "3-2-sogou.page.zst"));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((folder / "3-1-baidu.page.zst").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const KeptPageRead read = ReadKeptPageFile(folder / "3-2-sogou.page.zst");
  ASSERT_TRUE(read.page) << read.error;
  EXPECT_EQ(read.page->engine, "sogou");
  EXPECT_EQ(RunPageFiles(folder, 3).size(), 2u);
  EXPECT_THAT(RunPageFiles(folder, 4), IsEmpty());
}

// Over many pages the folder never holds more than its bound: the oldest go first, files of
// earlier runs before this one's, and nothing but kept pages is touched.
TEST(PageStore, TheFolderStaysWithinItsBoundTheOldestGoingFirst) {
  const test_support::TempFolder temp;
  const fs::path folder = temp.path() / "pages";
  fs::create_directories(folder);
  WriteFile(folder / "1-1-baidu.page.zst", std::string(30'000, 'o'));
  WriteFile(folder / "notes.txt", "mine");
  // A part file a crash left behind is cleared away.
  WriteFile(folder / "1-2-baidu.page.zst.part", "half");
  const struct timespec long_ago[2] = {{1, 0}, {1, 0}};
  ::utimensat(AT_FDCWD, (folder / "1-1-baidu.page.zst").c_str(), long_ago, 0);
  constexpr std::uint64_t kBound = 100'000;
  {
    PageStore store({.folder = folder, .bound_bytes = kBound});
    for (int row = 1; row <= 200; ++row) {
      store.Keep(Page(row));
      if (row % 50 == 0) {
        store.Flush();
        std::uint64_t bytes = 0;
        PageNames(folder, &bytes);
        EXPECT_LE(bytes, kBound) << row;
      }
    }
  }
  std::uint64_t bytes = 0;
  const std::vector<std::string> names = PageNames(folder, &bytes);
  EXPECT_LE(bytes, kBound);
  EXPECT_GT(bytes, kBound - 5'000) << "the bound is used";
  EXPECT_TRUE(std::find(names.begin(), names.end(), "notes.txt") != names.end());
  EXPECT_TRUE(std::find(names.begin(), names.end(), "1-1-baidu.page.zst") == names.end());
  EXPECT_TRUE(std::find(names.begin(), names.end(), "1-2-baidu.page.zst.part") == names.end());
  // What is left is the newest rows, one after another up to the last.
  std::vector<int> rows;
  for (const std::string& name : names) {
    if (name.starts_with("3-")) rows.push_back(std::stoi(name.substr(2)));
  }
  std::sort(rows.begin(), rows.end());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), 200);
  EXPECT_EQ(rows.back() - rows.front() + 1, static_cast<int>(rows.size()));
}

// A row asked again replaces its page; the bound counts it once.
TEST(PageStore, ARowAskedAgainReplacesItsPage) {
  const test_support::TempFolder temp;
  constexpr std::uint64_t kBound = 20'000;
  {
    PageStore store({.folder = temp.path(), .bound_bytes = kBound});
    store.Keep(Page(1));
    for (int again = 0; again < 20; ++again) store.Keep(Page(2));
    store.Keep(Page(3));
  }
  // 4,000-byte pages: row 1's is the oldest, yet with row 2 counted once all three fit.
  EXPECT_THAT(PageNames(temp.path()),
              ElementsAre("3-1-baidu.page.zst", "3-2-baidu.page.zst", "3-3-baidu.page.zst"));
}

TEST(PageStore, ABoundOf0KeepsNothing) {
  const test_support::TempFolder temp;
  const fs::path folder = temp.path() / "pages";
  {
    PageStore store({.folder = folder, .bound_bytes = 0});
    store.Keep(Page(1));
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(PagesBoundBytes(0), 0u);
  EXPECT_EQ(PagesBoundBytes(256), 256u << 20);
}

TEST(PageStore, AFolderThatCannotBeMadeIsSaidOnce) {
  const test_support::TempFolder temp;
  WriteFile(temp.path() / "file", "not a folder");
  std::vector<std::string> said;
  {
    PageStore store({.folder = temp.path() / "file" / "pages",
                     .on_problem = [&said](const std::string& line) { said.push_back(line); }});
    for (int row = 1; row <= 3; ++row) store.Keep(Page(row));
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_THAT(said[0], ::testing::HasSubstr("pages are not kept"));
}

// Which pages of a run are kept: every one without a count, and each engine's first counted one.
TEST(RunPageKeeper, KeepsThePagesWithoutACountAndEachEnginesFirstCount) {
  const test_support::TempFolder temp;
  auto store = std::make_shared<PageStore>(PageStoreOptions{.folder = temp.path()});
  RunPageKeeper keeper(store, 9);
  const WebResponse page{.status = 200, .asked_address = "https://e/s?wd=a", .body = "<p>a</p>"};
  const WebResponse none{};
  struct Case {
    int row;
    std::string engine;
    RowOutcome outcome;
    const WebResponse* answer;
  };
  const Case cases[] = {
      {1, "baidu", RowOutcome::count_read, &page},  // the first count: kept
      {2, "baidu", RowOutcome::count_read, &page},  // not the first
      {3, "baidu", RowOutcome::no_count_marker, &page},
      {4, "baidu", RowOutcome::zero_results, &page},
      {5, "baidu", RowOutcome::security_page, &page},
      {6, "baidu", RowOutcome::blocked, &page},
      {7, "baidu", RowOutcome::server_error, &page},
      {8, "baidu", RowOutcome::timed_out, &none},
      {9, "baidu", RowOutcome::no_page, &none},
      {10, "sogou", RowOutcome::count_read, &page},  // another engine's first
      {11, "sogou", RowOutcome::count_read, &page},
  };
  for (const Case& c : cases) keeper.RowAnswered(c.row, c.engine, c.outcome, "5", *c.answer);
  store->Flush();
  EXPECT_THAT(PageNames(temp.path()),
              ElementsAre("9-1-baidu.page.zst", "9-10-sogou.page.zst", "9-3-baidu.page.zst",
                          "9-4-baidu.page.zst", "9-5-baidu.page.zst", "9-6-baidu.page.zst"));
  const KeptPageRead read = ReadKeptPageFile(temp.path() / "9-4-baidu.page.zst");
  ASSERT_TRUE(read.page) << read.error;
  EXPECT_EQ(read.page->asked_address, "https://e/s?wd=a");
  EXPECT_EQ(read.page->outcome, RowOutcome::zero_results);
  EXPECT_EQ(read.page->body, "<p>a</p>");
  EXPECT_GT(read.page->answered_unix_ms, 1'700'000'000'000);
}

}  // namespace
}  // namespace app
