// The query worker's calls from its own thread while the window's thread changes the list, and
// calls racing with the window's end.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "list_view_fixture.h"

namespace directui::list_view_testing {
namespace {

// The first cell the window's thread writes into a row: the row's number and the round.
std::string RowText(int round, int row) {
  return std::to_string(round) + ":" + std::to_string(row);
}

// Whether a first cell read back belongs to the row it was read from, in some round.
bool BelongsTo(const std::string& text, int row) {
  const std::size_t colon = text.find(':');
  return colon != std::string::npos && text.substr(colon + 1) == std::to_string(row);
}

class ListThreadTest : public ListViewTest {
 protected:
  void SetUp() override { MakeKeywordList(); }

  // Handles what reaches the window's thread until the worker is done.
  void PumpUntil(const std::atomic<bool>& done) {
    while (!done.load()) {
      Pump();
      std::this_thread::yield();
    }
    Pump();
  }
};

TEST_F(ListThreadTest, TheWorkersCallsSeeOnlyWholeStatesWhileTheListIsRefilled) {
  constexpr int kCalls = 3000;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};      // a row read half made, or with another row's text
  std::atomic<int> answered{0};  // rows that existed when read
  std::thread worker([&] {
    for (int i = 0; i < kCalls; ++i) {
      const int count = list.GetRowCount();
      const int row = count > 0 ? 1 + i % (count + 2) : 1;
      const std::string text = list.GetCellText(row);
      if (!text.empty()) {
        answered.fetch_add(1);
        if (!BelongsTo(text, row)) torn.fetch_add(1);
      }
      list.SetCellText(row, 3, std::to_string(i));
      list.EnsureVisible(row);
    }
    done.store(true);
  });

  int round = 0;
  while (!done.load()) {
    ++round;
    list.Clear();
    for (int row = 1; row <= 60 && !done.load(); ++row) {
      ASSERT_EQ(list.InsertRow(RowText(round, row)), row);
      list.SetCellText(row, 2, "keyword");
      if (row % 5 == 0) Pump();
    }
    Pump();
  }
  PumpUntil(done);
  worker.join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(answered.load(), kCalls / 4) << "the worker met rows, not only an empty list";
  EXPECT_GT(round, 1) << "the list was refilled while the worker ran";
  // The list is whole afterwards.
  const int count = list.GetRowCount();
  for (int row = 1; row <= count; ++row) EXPECT_TRUE(BelongsTo(list.GetCellText(row), row));
}

TEST_F(ListThreadTest, AnOperationFromAnotherThreadReturnsWhatTheWindowsThreadAnswers) {
  FillRows(30);
  std::atomic<bool> done{false};
  int count = 0;
  std::string text;
  int visible = 0;
  int invalid = -1;
  std::thread worker([&] {
    list.SetCellText(25, 3, "1,234");
    visible = list.EnsureVisible(25);
    count = list.GetRowCount();
    text = list.GetCellText(25, 3);
    invalid = list.EnsureVisible(31);
    done.store(true);
  });
  PumpUntil(done);
  worker.join();
  EXPECT_EQ(count, 30);
  EXPECT_EQ(text, "1,234");
  EXPECT_EQ(visible, 1);
  EXPECT_EQ(invalid, 0);
  EXPECT_LE(list.first_visible, 25);
  EXPECT_GE(list.last_visible, 25);
  EXPECT_EQ(list.vertical_bar.Position(), -list.vertical_offset);
}

TEST_F(ListThreadTest, CallsRacingWithTheWindowsEndReturnWithoutBlocking) {
  FillRows(30);
  std::atomic<bool> started{false};
  std::atomic<bool> stop{false};
  std::atomic<int> after_end_answers{0};
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    for (int i = 0; !stop.load(); ++i) {
      const bool window_gone = ended.load();
      const int row = 1 + i % 30;
      const int count = list.GetRowCount();
      const std::string text = list.GetCellText(row, 2);
      list.SetCellText(row, 3, "x");
      const int shown = list.EnsureVisible(row);
      started.store(true);
      if (window_gone) {
        EXPECT_EQ(count, 0);
        EXPECT_EQ(text, "");
        EXPECT_EQ(shown, 0);
        if (after_end_answers.fetch_add(1) >= 200) stop.store(true);
      }
    }
  });
  while (!started.load()) Pump();
  for (int i = 0; i < 50; ++i) Pump();
  desktop.destroy_window(window);
  ended.store(true);
  worker.join();
  EXPECT_GT(after_end_answers.load(), 200);
  EXPECT_EQ(list.GetRowCount(), 0) << "on the window's thread too";
  EXPECT_EQ(list.GetCellText(1, 2), "");
}

}  // namespace
}  // namespace directui::list_view_testing
