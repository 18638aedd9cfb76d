/*
 * Checks the embedding tool and the data it generates. Fixture accessors must return exactly the
 * expected bytes, and each resource picture must equal its file under SHOULU_PICTURES_DIR byte for
 * byte. IsValidIdentifier must accept only identifier-shaped names. The EmbedRunTest fixture gives
 * every test its own temporary directory holding a three-byte input file and builds a full command
 * line around it. RunEmbed is then expected to return 0 on success, 1 for bad input or unwritable
 * output, and 2 for a malformed command line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "fixtures/embedded.h"
#include "resources/pictures.h"
#include "tools/embed/embed_run.h"
#include "tools/embed/embed_writer.h"

namespace {

// A file that cannot be opened reads as an empty vector rather than failing loudly, which is why
// callers check for emptiness.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ToVector(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(EmbedTest, KeepsEveryByteValueInOrder) {
  // The expected data is 512 bytes, 0 to 255 rising and then 255 down to 0, so a dropped, doubled
  // or reordered byte shows up.
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 256; ++i) expected.push_back(static_cast<std::uint8_t>(i));
  for (int i = 255; i >= 0; --i) expected.push_back(static_cast<std::uint8_t>(i));
  EXPECT_EQ(ToVector(fixtures::AllByteValues()), expected);
}

TEST(EmbedTest, EmptyFileGivesEmptySpan) {
  EXPECT_TRUE(fixtures::Empty().empty());
}

TEST(EmbedTest, EmbeddedPicturesMatchTheirFiles) {
  const struct {
    const char* file;
    std::span<const std::uint8_t> bytes;
  } cases[] = {
      {"caption_buttons.png-nosig", resources::CaptionButtons()},
      {"caption_buttons@2x.png-nosig", resources::CaptionButtons2x()},
      {"check_boxes.png-nosig", resources::CheckBoxes()},
      {"check_boxes@2x.png-nosig", resources::CheckBoxes2x()},
      {"check_mark.png", resources::CheckMark()},
      {"check_mark@2x.png", resources::CheckMark2x()},
      {"menu_top_most.png", resources::MenuIconTopMost()},
      {"menu_top_most@2x.png", resources::MenuIconTopMost2x()},
      {"menu_not_top_most.png", resources::MenuIconNotTopMost()},
      {"menu_not_top_most@2x.png", resources::MenuIconNotTopMost2x()},
      {"menu_contact_qq.png", resources::MenuIconContactQq()},
      {"menu_contact_qq@2x.png", resources::MenuIconContactQq2x()},
      {"menu_contact_ww.png", resources::MenuIconContactWw()},
      {"menu_contact_ww@2x.png", resources::MenuIconContactWw2x()},
      {"menu_open_site.png", resources::MenuIconOpenSite()},
      {"menu_open_site@2x.png", resources::MenuIconOpenSite2x()},
      {"program_icon_16.png", resources::ProgramIcon16()},
      {"program_icon_20.png", resources::ProgramIcon20()},
      {"program_icon_20@2x.png", resources::ProgramIcon20At2x()},
      {"program_icon_22.png", resources::ProgramIcon22()},
      {"program_icon_24.png", resources::ProgramIcon24()},
      {"program_icon_32.png", resources::ProgramIcon32()},
      {"program_icon_48.png", resources::ProgramIcon48()},
      {"program_icon_64.png", resources::ProgramIcon64()},
      {"program_icon_128.png", resources::ProgramIcon128()},
      {"program_icon_256.png", resources::ProgramIcon256()},
      {"window_background.jpg", resources::WindowBackground()},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> on_disk =
        ReadFile(std::string(SHOULU_PICTURES_DIR) + "/" + c.file);
    // Without this check, a missing file and an empty embedding would compare equal and pass.
    ASSERT_FALSE(on_disk.empty()) << c.file;
    EXPECT_EQ(ToVector(c.bytes), on_disk) << c.file;
  }
}

// The cases show the rule: a name may start with a letter or underscore and go on with digits, but
// it may not be empty, start with a digit or contain a hyphen or space.
TEST(EmbedTest, AcceptsOnlyIdentifiersAsNames) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"CaptionButtons", true}, {"_icon2", true},     {"", false},
      {"2icons", false},        {"menu-icon", false}, {"name space", false},
  };
  for (const auto& c : cases) EXPECT_EQ(embed::IsValidIdentifier(c.name), c.valid) << c.name;
}

class EmbedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and separate tests from sharing a
    // directory. Removing the directory first clears anything an aborted earlier run left behind.
    dir_ = std::filesystem::temp_directory_path() /
           ("shoulu_embed_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    input_ = (dir_ / "input.bin").string();
    std::ofstream(input_, std::ios::binary) << "abc";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The options come first in a fixed order, so args[3] is the header path, which
  // UnwritableOutputIsReported replaces. The entries follow as Name=path.
  std::vector<std::string> Command(std::vector<std::string> entries) const {
    std::vector<std::string> args = {"--namespace", "ns",       "--header", Out("out.h"),
                                     "--include",   "ns/out.h", "--source", Out("out.cpp")};
    args.insert(args.end(), entries.begin(), entries.end());
    return args;
  }
  std::string Out(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::string input_;
};

TEST_F(EmbedRunTest, WritesHeaderAndSourceForReadableFiles) {
  EXPECT_EQ(embed::RunEmbed(Command({"First=" + input_, "Second=" + input_})), 0);
  EXPECT_GT(std::filesystem::file_size(Out("out.h")), 0u);
  EXPECT_GT(std::filesystem::file_size(Out("out.cpp")), 0u);
}

TEST_F(EmbedRunTest, RefusesBadInputWithoutWritingAnything) {
  const struct {
    const char* what;
    std::vector<std::string> entries;
  } cases[] = {
      {"missing file", {"Missing=" + (dir_ / "nowhere.bin").string()}},
      {"name that is no identifier", {"two words=" + input_}},
      {"empty name", {"=" + input_}},
      {"same name twice", {"Same=" + input_, "Same=" + input_}},
  };
  // All cases share one directory, so the header check on each later case holds only because the
  // earlier cases wrote nothing either.
  for (const auto& c : cases) {
    EXPECT_EQ(embed::RunEmbed(Command(c.entries)), 1) << c.what;
    EXPECT_FALSE(std::filesystem::exists(Out("out.h"))) << c.what;
  }
}

TEST_F(EmbedRunTest, MalformedCommandLineIsAUsageError) {
  // In order, the cases are: no arguments, no --source, a namespace that is not an identifier, an
  // option without its value, and an unknown option.
  const std::vector<std::string> cases[] = {
      {},
      {"--namespace", "ns", "--header", Out("out.h"), "--include", "ns/out.h"},  // no source
      {"--namespace", "not valid", "--header", Out("out.h"), "--include", "i", "--source", "s"},
      {"--namespace"},
      {"--colour", "red"},
  };
  for (const auto& args : cases) EXPECT_EQ(embed::RunEmbed(args), 2);
}

TEST_F(EmbedRunTest, UnwritableOutputIsReported) {
  std::vector<std::string> args = Command({"Name=" + input_});
  // The header path points into a folder that does not exist, so opening it for writing fails.
  args[3] = (dir_ / "no_such_folder" / "out.h").string();
  EXPECT_EQ(embed::RunEmbed(args), 1);
}

}  // namespace
