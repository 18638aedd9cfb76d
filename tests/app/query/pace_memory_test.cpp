#include "app/query/pace_memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/query/run_pacing.h"
#include "support/temp_folder.h"

namespace app {
namespace {

using std::chrono::hours;
using Wall = PaceMemory::WallClock;

struct Memory {
  test_support::TempFolder folder;
  std::vector<std::string> said;
  PaceMemory memory{folder / "state/shoulu/pace.ini",
                    [this](const std::string& line) { said.push_back(line); }};

  std::string Text() const {
    std::ifstream in(folder / "state/shoulu/pace.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& text) const {
    std::filesystem::create_directories(folder.path() / "state/shoulu");
    std::ofstream(folder / "state/shoulu/pace.ini") << text;
  }
};

// Each engine's egress keeps its own rate; a later rate replaces the earlier one; its age is
// the time since it was kept.
TEST(PaceMemory, KeepsARatePerEngineAndEgressWithItsAge) {
  Memory m;
  const Wall::time_point then = Wall::time_point(std::chrono::seconds(1'765'000'000));
  EXPECT_FALSE(m.memory.Recall("baidu", "direct", then));  // no file yet
  ASSERT_TRUE(m.memory.Keep("baidu", "direct", 4.2, then));
  ASSERT_TRUE(m.memory.Keep("baidu", "127.0.0.2:8080", 1.5, then));
  ASSERT_TRUE(m.memory.Keep("sogou", "direct", 0.75, then));
  ASSERT_TRUE(m.memory.Keep("baidu", "direct", 4.8, then + hours(1)));

  const auto direct = m.memory.Recall("baidu", "direct", then + hours(3));
  ASSERT_TRUE(direct);
  EXPECT_DOUBLE_EQ(direct->rate, 4.8);
  EXPECT_EQ(direct->age, hours(2));
  EXPECT_DOUBLE_EQ(m.memory.Recall("baidu", "127.0.0.2:8080", then)->rate, 1.5);
  EXPECT_DOUBLE_EQ(m.memory.Recall("sogou", "direct", then)->rate, 0.75);
  EXPECT_FALSE(m.memory.Recall("sogou", "127.0.0.2:8080", then));
  // A time ahead of the clock (the clock was set back) is as fresh as now.
  EXPECT_EQ(m.memory.Recall("baidu", "direct", then)->age, std::chrono::seconds(0));
  EXPECT_THAT(m.Text(), ::testing::HasSubstr("baidu\tdirect\t4.800\t1765003600\n"));
  EXPECT_THAT(m.said, ::testing::IsEmpty());
}

// A file that is not a pace file is said once and ignored, and the next rate kept replaces it.
TEST(PaceMemory, ABadFileIsSaidOnceIgnoredAndReplaced) {
  const std::string bad_files[] = {
      "baidu direct 4.8 1765000000\n",        // not apart by tabs
      "baidu\tdirect\tfast\t1765000000\n",    // not a rate
      "baidu\tdirect\t-1\t1765000000\n",      // not a rate above 0
      "baidu\tdirect\t4.8\n",                 // a field short
      "baidu\tdirect\t4.8\t1765000000\tx\n",  // a field too many
      std::string("\0\x01\x02", 3),
  };
  for (const std::string& text : bad_files) {
    Memory m;
    m.Write("# mine\n" + text);
    EXPECT_FALSE(m.memory.Recall("baidu", "direct"));
    EXPECT_FALSE(m.memory.Recall("baidu", "direct"));
    ASSERT_EQ(m.said.size(), 1u) << text;
    EXPECT_THAT(m.said[0], ::testing::HasSubstr("pace.ini: line 2 is not ENGINE, EGRESS"));
    ASSERT_TRUE(m.memory.Keep("baidu", "direct", 3));
    EXPECT_DOUBLE_EQ(m.memory.Recall("baidu", "direct")->rate, 3);
  }
}

TEST(PaceMemory, AFileThatCannotBeWrittenIsSaidOnce) {
  Memory m;
  std::ofstream(m.folder / "state") << "a file where the folder should be";
  EXPECT_FALSE(m.memory.Keep("baidu", "direct", 3));
  EXPECT_FALSE(m.memory.Keep("baidu", "direct", 4));
  ASSERT_EQ(m.said.size(), 1u);
  EXPECT_THAT(m.said[0], ::testing::HasSubstr("cannot be written"));
}

// Egresses are kept under their address; credentials never go into the file.
TEST(PaceMemory, EgressNamesLeaveCredentialsOut) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "direct"},
      {"127.0.0.2:8080", "127.0.0.2:8080"},
      {"http://user:secret@proxy.example:3128", "http://proxy.example:3128"},
      {"socks5://a%40b:p%40ss@[::1]:1080", "socks5://[::1]:1080"},
  };
  for (const auto& [proxy, name] : cases) EXPECT_EQ(PaceEgressName(proxy), name) << proxy;
}

// An automatic pacing starts near the rate its engine and egress learned before, and keeps
// what it learns when it ends; a fixed delay touches no memory.
TEST(PaceMemory, AnAutomaticPacingStartsNearTheLearnedRateAndKeepsWhatItLearns) {
  Memory m;
  auto memory = std::make_shared<PaceMemory>(m.folder / "state/shoulu/pace.ini");
  ASSERT_TRUE(memory->Keep("baidu", "direct", 4));
  platform::os::ManualClock clock;
  const AutoPaceOptions options{
      .clock = &clock, .engine = "baidu", .egress = "direct", .memory = memory};
  {
    RunPacing fixed(
        {.delay = {.low_s = 1, .high_s = 1}}, [] { return 0.5; }, options);
    fixed.OnRequest();
    fixed.OnPage();
    EXPECT_EQ(fixed.NextPause(), std::chrono::seconds(1));
    EXPECT_FALSE(fixed.PaceToShow());
  }
  {
    RunPacing pacing(
        {.delay = {.automatic = true}}, [] { return 0.5; }, options);
    pacing.OnRequest();
    // 0.9 of the 4 requests a second learned: one each 278 ms.
    EXPECT_EQ(pacing.NextPause(), std::chrono::milliseconds(278));
    EXPECT_EQ(pacing.PaceToShow(), 216);
    EXPECT_FALSE(pacing.PaceToShow());  // unchanged
    // Blocked at once: the ceiling comes down, and that is what is kept; the cut shows at once.
    pacing.OnBlock();
    EXPECT_EQ(pacing.PaceToShow(), 108);
    EXPECT_EQ(pacing.raised_pause_s(), 0);  // the automatic pace replaces the raise
  }
  EXPECT_NEAR(memory->Recall("baidu", "direct")->rate, 3.6 * AdaptivePace::kBelowBlocked, 1e-3);
}

}  // namespace
}  // namespace app
