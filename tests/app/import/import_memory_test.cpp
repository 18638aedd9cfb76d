// An import's memory: files past the bounds are refused within a memory limit, the list kept;
// the largest lists the bounds take are imported within a few times their own size.
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "app/keywords/keyword_file.h"
#include "tests/app/import/program_window_fixture.h"

namespace app::testing {
namespace {

// A field of /proc/self/status in bytes ("VmSize", "VmRSS", "VmHWM").
std::size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

// Heap bytes in use, the blocks the allocator maps on their own (a large array) included.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Writes `count` copies of `piece` without holding them all.
void WriteRepeated(const std::string& path, const std::string& piece, std::size_t count) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string block;
  const std::size_t per_block = std::max<std::size_t>(1, (std::size_t{1} << 20) / piece.size());
  for (std::size_t i = 0; i < per_block; ++i) block += piece;
  for (std::size_t left = count; left > 0;) {
    const std::size_t pieces = std::min(left, per_block);
    ASSERT_EQ(std::fwrite(block.data(), piece.size(), pieces, file), pieces);
    left -= pieces;
  }
  std::fclose(file);
}

// Lets the process hold at most `more` bytes of address space beyond what it holds now.
void LimitAddressSpace(std::size_t more) {
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = StatusBytes("VmSize") + more;
  ::setrlimit(RLIMIT_AS, &limit);
}

constexpr std::size_t kOneGiB = std::size_t{1} << 30;

class ImportMemoryTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit allows";
#endif
  }
};

TEST_F(ImportMemoryTest, FilesPastTheBoundsAreRefusedWithinAMemoryLimitAndTheListKept) {
  const std::size_t size = std::size_t{64} << 20;
  const struct {
    const char* what;
    std::string piece;
    const char* error;
  } cases[] = {
      {"64 MiB of empty CR LF lines", "\r\n", "more than 1000000 lines"},
      {"64 MiB of line feeds", "\n", "more than 1000000 lines"},
      {"a line of 64 MiB", "a", "line 1 of"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImportFile(KeywordFile("old\r\nrows\r\n", "旧.txt"));
    KeywordList->SetCellText(2, 3, "1,234");
    const std::vector<RowTexts> before = Rows();
    ASSERT_EQ(before.size(), 2u);
    const std::string path = desktop_folder + "/big.txt";
    WriteRepeated(path, c.piece, size / c.piece.size());

    EXPECT_EXIT(
        {
          LimitAddressSpace(kOneGiB);
          ImportFile(path);
          std::_Exit(Rows() == before ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), c.error);
    std::remove(path.c_str());
  }
}

TEST_F(ImportMemoryTest, TheLargestListsTakenAreImportedWithinThreeTimesTheirOwnSize) {
  // The most rows, of short UTF-8 keywords; and the longest lines, up to the size bound.
  const std::string longest(kKeywordLineLimit - 2, 'k');
  const struct {
    const char* what;
    std::string line;
    std::size_t rows;
  } cases[] = {
      {"a million rows", "关键词 12345\r\n", kKeywordRowLimit},
      {"lines of the longest length", "词" + longest.substr(3) + "\r\n",
       static_cast<std::size_t>(kKeywordFileLimit / (kKeywordLineLimit - 2 + 2))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImportFile(KeywordFile("old\r\nrows\r\n", "旧.txt"));
    const std::string path = desktop_folder + "/big.txt";
    WriteRepeated(path, c.line, c.rows);
    const std::string figures = desktop_folder + "/figures.txt";

    EXPECT_EXIT(
        {
          LimitAddressSpace(kOneGiB);
          malloc_trim(0);
          std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
          const std::size_t resident = StatusBytes("VmRSS");
          const std::size_t used = HeapInUse();
          ImportFile(path);
          const std::size_t peak = StatusBytes("VmHWM") - resident;
          const std::size_t list = HeapInUse() - used;
          std::ofstream(figures) << peak << " " << list << " " << KeywordList->GetRowCount();
          const bool all = KeywordList->GetRowCount() == static_cast<int>(c.rows);
          std::_Exit(all && peak <= 3 * list ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream read(figures);
    std::size_t peak = 0;
    std::size_t list = 0;
    std::size_t rows = 0;
    read >> peak >> list >> rows;
    std::printf("%s: %zu rows, list %.1f MiB, peak growth %.1f MiB (%.2f times)\n", c.what, rows,
                static_cast<double>(list) / (1 << 20), static_cast<double>(peak) / (1 << 20),
                list != 0 ? static_cast<double>(peak) / static_cast<double>(list) : 0.0);
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace app::testing
