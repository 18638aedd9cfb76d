/*
 * Installs the built program once into a temporary prefix by running the configured CMake with
 * --install, then checks what landed there: an executable binary, a desktop entry that the
 * desktop-file-validate tool accepts and that names the installed program and icons, and a help
 * page that the installed binary finds without its source tree. SetUpTestSuite runs the install
 * once for all tests of the fixture, and SetUp stops each test at once when that install failed,
 * showing the install's output. RunProgram, PngSize and EntryValue are small helpers that read a
 * child's exit status and output, the size a PNG declares, and a desktop entry key.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/window/help_page.h"
#include "platform/shell/child_process.h"
#include "platform/shell/program_search.h"
#include "tests/platform/shell/stub_programs.h"

namespace app {
namespace {

using platform::shell::ChildProcess;
using platform::shell::FindProgram;
using platform::shell::testing::ReadFile;
using platform::shell::testing::TempFolder;

// status stays empty when the child could not be started, so a failed start never compares equal
// to exit status 0.
struct Ran {
  std::optional<int> status;
  std::string output;
};

// Waits for the child to end before reading its status and output; a start failure yields a Ran
// with no status and empty output.
Ran RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  auto child = ChildProcess::Start(program, arguments, {.keep_errors = true});
  if (!child) return {};
  child->wait();
  return {child->exit_status(), child->output()};
}

// The width and height a PNG file declares.
std::optional<std::pair<int, int>> PngSize(const std::string& path) {
  const std::optional<std::string> bytes = ReadFile(path);
  // Fewer than 24 bytes cannot hold both fields read below, since the second one ends at offset
  // 24.
  if (!bytes || bytes->size() < 24 || bytes->compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) {
    return std::nullopt;
  }
  // Reads four bytes at `at` as a big-endian number, most significant byte first; e.g. bytes 00 00
  // 01 00 give 256.
  const auto be32 = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value * 256 + static_cast<unsigned char>((*bytes)[at + i]);
    return value;
  };
  // In a PNG the first chunk's width and height sit at offsets 16 and 20, after the signature and
  // that chunk's length and type.
  return std::pair{be32(16), be32(20)};
}

// The value of a key of the desktop entry's main group.
std::string EntryValue(const std::string& entry, const std::string& key) {
  // The leading newline keeps a key that ends another key from matching inside it; only the first
  // match anywhere in the text is taken.
  const std::string start = "\n" + key + "=";
  const std::size_t at = entry.find(start);
  if (at == std::string::npos) return {};
  const std::size_t from = at + start.size();
  // When the value is on the last line with no newline, find returns npos and substr takes the
  // rest of the text.
  return entry.substr(from, entry.find('\n', from) - from);
}

class InstallTest : public ::testing::Test {
 protected:
  // Runs once before the fixture's tests; the install's result is kept in installed_ and not
  // asserted here, so each test reports the failure itself.
  static void SetUpTestSuite() {
    staging_ = new TempFolder;
    installed_ = RunProgram(SHOULU_CMAKE,
                            {"--install", SHOULU_BUILD_DIR, "--prefix", staging_->path().string()});
  }
  // Frees the staging folder after the last test; resetting the pointer keeps a later run of the
  // suite from reaching the freed object.
  static void TearDownTestSuite() {
    delete staging_;
    staging_ = nullptr;
  }

  // Fails every test at once with the install's output when the install exited nonzero or never
  // started.
  void SetUp() override { ASSERT_EQ(installed_.status, 0) << installed_.output; }

  // Maps a path relative to the install prefix, such as bin/shoulu, to its place in the staging
  // folder.
  std::string Staged(const std::string& relative) const {
    return (staging_->path() / relative).string();
  }

  static TempFolder* staging_;
  static Ran installed_;
};

TempFolder* InstallTest::staging_ = nullptr;
Ran InstallTest::installed_;

TEST_F(InstallTest, TheProgramIsInstalledRunnable) {
  struct stat info {};
  ASSERT_EQ(::stat(Staged("bin/shoulu").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // Only the owner's execute bit is checked.
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
}

TEST_F(InstallTest, TheDesktopEntryIsValidAndNamesTheInstalledProgramAndIcon) {
  const std::string entry_path = Staged("share/applications/shoulu.desktop");
  const std::optional<std::string> entry = ReadFile(entry_path);
  ASSERT_TRUE(entry.has_value());

  const std::optional<std::string> validator = FindProgram("desktop-file-validate");
  // The test fails, rather than skips, when the validator cannot be found.
  ASSERT_TRUE(validator.has_value()) << "desktop-file-utils is not installed";
  const Ran validated = RunProgram(*validator, {entry_path});
  EXPECT_EQ(validated.status, 0);
  // Empty output means the validator printed no hints or warnings either, not only that it passed.
  EXPECT_EQ(validated.output, "") << "hints or warnings";

  EXPECT_EQ(EntryValue(*entry, "Name[zh_CN]"), "收录量查询");
  EXPECT_THAT(EntryValue(*entry, "Categories"), ::testing::HasSubstr("Network;"));
  // Exec is taken as a bare file name under bin, so an Exec value with arguments or an absolute
  // path would not be found here.
  EXPECT_TRUE(std::filesystem::exists(Staged("bin/" + EntryValue(*entry, "Exec"))));
  const std::string icon = EntryValue(*entry, "Icon");
  // Each listed size must have its own PNG whose header declares exactly that square size; e.g.
  // size 48 is looked for in 48x48/apps/<icon>.png.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(PngSize(Staged("share/icons/hicolor/" + folder + "/apps/" + icon + ".png")),
              (std::pair{size, size}))
        << folder;
  }
}

TEST_F(InstallTest, TheInstalledProgramFindsItsHelpPage) {
  const std::string page = Staged("share/doc/shoulu/index.html");
  // The installed page must hold exactly the bytes of the docs page in the source tree.
  EXPECT_EQ(ReadFile(page), ReadFile(SHOULU_SOURCE_DIR "/docs/index.html"));

  // Even when the source tree it was built from is gone.
  EXPECT_EQ(FindHelpPage(Staged("bin/shoulu"), ""), page);
}

TEST(HelpPageTest, AProgramOutsideAnInstallUsesTheSourceTreesPage) {
  const std::string source_page = SHOULU_SOURCE_DIR "/docs/index.html";
  // Without arguments the lookup starts from the running test binary, which lives in the build
  // tree, so it falls back to the source page; the calls below show the fallback is used only when
  // that file exists, and empty inputs give nothing.
  EXPECT_EQ(FindHelpPage(), source_page) << "this test runs from the build tree";
  EXPECT_EQ(FindHelpPage("/nonexistent/bin/shoulu", source_page), source_page);
  EXPECT_EQ(FindHelpPage("/nonexistent/bin/shoulu", "/nonexistent/index.html"), std::nullopt);
  EXPECT_EQ(FindHelpPage("", ""), std::nullopt);
}

}  // namespace
}  // namespace app
