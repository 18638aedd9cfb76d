// The query worker's calls from its own thread while the window's thread changes the list, and
// calls racing with the window's end.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// Writes whose answer the caller has at once: another thread's write is recorded without waiting
// for the window's thread and applied there before anything else the list handles.
class ListForeignWriteTest : public ListThreadTest {
 protected:
  bool SendWaiting() { return (desktop.queue_status() & os::QS_SENDMESSAGE) != 0; }

  // Runs `calls` on another thread while this one handles what reaches the window.
  void OnAnotherThread(const std::function<void()>& calls) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      calls();
      done.store(true);
    });
    PumpUntil(done);
    worker.join();
  }

  // Takes the messages queued for the window's thread without handling them, counting the
  // deliveries addressed to `element`.
  std::vector<os::Message> TakeQueued(const Element& element, int* deliveries) {
    std::vector<os::Message> taken;
    os::Message message;
    while (desktop.peek_message(message, {}, 0, 0, os::PM_REMOVE)) {
      if (message.message == EXM_DELIVER && message.wparam == reinterpret_cast<WPARAM>(&element)) {
        ++*deliveries;
      }
      taken.push_back(message);
    }
    return taken;
  }

  void Dispatch(const std::vector<os::Message>& messages) {
    for (const os::Message& message : messages) desktop.dispatch_message(message);
  }
};

TEST_F(ListForeignWriteTest, AWriteReturnsAtOnceAndTheNextWaitedCallOfItsThreadSeesIt) {
  struct Case {
    const char* name;
    std::function<void(ListView&)> write;
    std::function<std::string(ListView&)> read;
    std::string expected;
    bool ends_with_waited_call = false;
  };
  const auto cell_25_3 = [](ListView& l) { return l.GetCellText(25, 3); };
  const std::vector<Case> cases = {
      {"cell text", [](ListView& l) { l.SetCellText(25, 3, "1,234"); }, cell_25_3, "1,234"},
      {"the last of two texts",
       [](ListView& l) {
         l.SetCellText(25, 3, "first");
         l.SetCellText(25, 3, "second");
       },
       cell_25_3, "second"},
      {"row data", [](ListView& l) { l.SetRowData(25, 77); },
       [](ListView& l) { return std::to_string(l.GetRowData(25)); }, "77"},
      {"cell icon", [](ListView& l) { l.SetCellIcon(25, 2, 3); },
       [](ListView& l) { return std::to_string(l.GetCellIcon(25, 2)); }, "3"},
      {"check box", [](ListView& l) { l.SetRowChecked(25, 1); },
       [](ListView& l) { return std::to_string(l.GetRowChecked(25)); }, "1"},
      {"scrolled to", [](ListView& l) { l.EnsureVisible(25); },
       [](ListView& l) {
         return std::string(l.GetRowRect(1).y < 0 ? "the rows moved up" : "not scrolled");
       },
       "the rows moved up"},
      // The waited insert acts on the list the recorded write left: the text moves down with
      // its row.
      {"a row inserted above",
       [](ListView& l) {
         l.SetCellText(5, 2, "moved down");
         l.InsertRow("new", {.position = 1});
       },
       [](ListView& l) { return l.GetCellText(6, 2); }, "moved down", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    FillRows(30);
    std::atomic<bool> written{false};
    std::atomic<bool> may_read{false};
    std::atomic<bool> done{false};
    std::string read;
    std::thread worker([&] {
      c.write(list);
      written.store(true);
      while (!may_read.load()) std::this_thread::yield();
      read = c.read(list);
      done.store(true);
    });
    bool a_write_waited = false;
    int deliveries = 0;
    std::vector<os::Message> held;
    if (c.ends_with_waited_call) {
      // The waited call is handled before the wake-up the write posted.
      while (!SendWaiting()) std::this_thread::yield();
      while (!written.load()) Pump();
    } else {
      // Nothing is handled here until the writes have returned.
      while (!written.load()) {
        if (SendWaiting()) {
          a_write_waited = true;
          Pump();
        }
        std::this_thread::yield();
      }
      held = TakeQueued(list, &deliveries);
    }
    may_read.store(true);
    // The read is handled before the held wake-up: it applies the writes itself.
    while (!SendWaiting() && !done.load()) std::this_thread::yield();
    PumpUntil(done);
    worker.join();
    Dispatch(held);
    EXPECT_FALSE(a_write_waited);
    if (!c.ends_with_waited_call) {
      EXPECT_EQ(deliveries, 1) << "one wake-up for the writes";
    }
    EXPECT_EQ(read, c.expected);
  }
}

TEST_F(ListForeignWriteTest, ManyWritesPostOneWakeUpAndAreAppliedInOneStep) {
  FillRows(300);
  std::atomic<bool> written{false};
  std::thread worker([&] {
    for (int row = 1; row <= 300; ++row) {
      list.SetCellText(row, 3, std::to_string(row * 7));
      list.EnsureVisible(row);
    }
    written.store(true);
  });
  while (!written.load()) std::this_thread::yield();
  worker.join();
  int deliveries = 0;
  const std::vector<os::Message> held = TakeQueued(list, &deliveries);
  EXPECT_EQ(deliveries, 1);
  Dispatch(held);
  // The one step applied all of them: nothing more is on its way.
  deliveries = 0;
  Dispatch(TakeQueued(list, &deliveries));
  EXPECT_EQ(deliveries, 0);
  EXPECT_EQ(list.last_visible, 300);
  for (const int row : {1, 150, 300}) EXPECT_EQ(list.GetCellText(row, 3), std::to_string(row * 7));
}

// A thread that writes faster than the window's thread applies does not pile writes up without
// end: once the most that may wait are waiting, its write waits for the window's thread.
TEST_F(ListForeignWriteTest, AWriterThatOutrunsTheWindowWaitsForIt) {
  FillRows(10);
  constexpr int kWrites = static_cast<int>(QueuedWrites::kMostWaiting) * 3;
  std::atomic<int> returned{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 1; i <= kWrites; ++i) {
      list.SetCellText(1 + i % 10, 3, std::to_string(i));
      returned.store(i);
    }
    done.store(true);
  });
  // Nothing is handled here until the writer waits (or, wrongly, has written everything).
  while (!SendWaiting() && !done.load()) std::this_thread::yield();
  EXPECT_FALSE(done.load()) << "every write returned without the window's thread";
  EXPECT_LT(returned.load(), static_cast<int>(QueuedWrites::kMostWaiting));
  PumpUntil(done);
  worker.join();
  EXPECT_EQ(list.GetCellText(1 + kWrites % 10, 3), std::to_string(kWrites));
  EXPECT_EQ(list.GetCellText(1 + (kWrites - 1) % 10, 3), std::to_string(kWrites - 1));
}

TEST_F(ListForeignWriteTest, AnswersAreTheWindowThreadsAndAListWithoutWindowIgnoresWrites) {
  FillRows(30);
  struct Call {
    const char* name;
    std::function<int(ListView&)> call;
  };
  const std::vector<Call> calls = {
      {"follow a row", [](ListView& l) { return l.EnsureVisible(25); }},
      {"follow past the end", [](ListView& l) { return l.EnsureVisible(31); }},
      {"follow row 0", [](ListView& l) { return l.EnsureVisible(0); }},
      {"data", [](ListView& l) { return l.SetRowData(30, 5); }},
      {"data past the end", [](ListView& l) { return l.SetRowData(31, 5); }},
      {"icon", [](ListView& l) { return l.SetCellIcon(2, 3, 1); }},
      {"icon past the columns", [](ListView& l) { return l.SetCellIcon(2, 4, 1); }},
      {"checked", [](ListView& l) { return l.SetRowChecked(3, 7); }},
      {"checked past the end", [](ListView& l) { return l.SetRowChecked(40, 7); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    int elsewhere = -1;
    OnAnotherThread([&] { elsewhere = c.call(list); });
    EXPECT_EQ(elsewhere, c.call(list));
  }

  // Rows added and removed on the window's thread count for the next answer at once.
  ASSERT_EQ(list.DeleteRow(30), 1);
  int after_delete = -1;
  OnAnotherThread([&] { after_delete = list.EnsureVisible(30); });
  EXPECT_EQ(after_delete, 0);

  desktop.destroy_window(window);
  int without_window = -1;
  std::string text = "x";
  OnAnotherThread([&] {
    without_window = list.EnsureVisible(1);
    list.SetCellText(1, 3, "lost");
    text = list.GetCellText(1, 3);
  });
  EXPECT_EQ(without_window, 0);
  EXPECT_EQ(text, "");
}

TEST_F(ListForeignWriteTest, WritesWaitingWhenTheListIsDestroyedAreDropped) {
  FillRows(30);
  // The list goes with its writes and their wake-up still queued: the wake-up must not reach
  // the freed list.
  auto doomed = std::make_unique<ListView>();
  ASSERT_NE(doomed->Create(host.window, 0, 0, 200, 200, kKeywordListOptions), nullptr);
  doomed->AddColumn("ID", {.width = 45});
  doomed->InsertRow("1");
  Pump();
  std::thread([&] {
    for (int i = 0; i < 50; ++i) doomed->SetCellText(1, 1, std::string(40, 'a' + i % 26));
    doomed->EnsureVisible(1);
  }).join();
  int deliveries = 0;
  std::vector<os::Message> held = TakeQueued(*doomed, &deliveries);
  EXPECT_EQ(deliveries, 1);
  doomed.reset();
  Dispatch(held);

  // Destroyed and made again: what was written for its earlier life never shows.
  std::thread([&] { list.SetCellText(1, 2, "for the old list"); }).join();
  deliveries = 0;
  held = TakeQueued(list, &deliveries);
  EXPECT_EQ(deliveries, 1);
  list.Destroy();
  MakeKeywordList();
  FillRows(3);
  Dispatch(held);
  Pump();
  EXPECT_EQ(list.GetCellText(1, 2), "keyword 1");
}

// The same rows written and followed on the window's thread in one window and from another
// thread in a second one, on a screen paced as a real one: both scroll alike and show the same
// picture, frame by frame.
class ListForeignPictureTest : public ListViewTest {
 protected:
  ListForeignPictureTest() : ListViewTest(0x000000, std::chrono::milliseconds(16)) {
    other_window = desktop.create_window({.class_name = kClass,
                                          .title = u"list",
                                          .style = os::WS_VISIBLE,
                                          .position = os::Point{500, 50},
                                          .size = os::Size{kWindowWidth, kWindowHeight}});
    other_host.Attach(desktop, other_window, {.background_colour = 0x000000, .caption_flags = 0});
  }
  ~ListForeignPictureTest() override {
    Pump();
    desktop.destroy_window(other_window);
  }

  // The keyword list made alike in both windows, sixty rows, the first frame shown.
  void MakeBothLists() {
    for (auto [l, h] : {std::pair{&list, &host}, std::pair{&other, &other_host}}) {
      ASSERT_NE(l->Create(h->window, kListRect.x, kListRect.y, kListRect.width, kListRect.height,
                          kKeywordListOptions),
                nullptr);
      l->AddColumn("ID", {.width = 45, .alignment = 1});
      l->AddColumn(Gbk(u"关键词"), {.width = 180, .alignment = 0});
      l->AddColumn(Gbk(u"收录量"), {.width = 120, .alignment = 1});
      Pump();
      for (int i = 1; i <= 60; ++i) {
        const int row = l->InsertRow();
        l->SetCellText(row, 1, std::to_string(i));
        l->SetCellText(row, 2, Gbk(u"关键词 ") + std::to_string(i));
      }
      Pump();
    }
    Advance(16);
    ASSERT_TRUE(SameScreens()) << "the two lists start alike";
  }

  bool SameScreens() const {
    return display.window_pixels(other_window).pixels == display.window_pixels(window).pixels;
  }
  int Presents(os::Window w) const { return display.window(w)->presents; }

  os::Window other_window{};
  Host other_host;
  ListView other;  // written from another thread
};

TEST_F(ListForeignPictureTest, RowsWrittenAndFollowedFromAnotherThreadShowWhatTheWindowsOwnShow) {
  MakeBothLists();
  const int own_before = Presents(window);
  const int other_before = Presents(other_window);

  for (int row = 8; row <= 40; ++row) {
    SCOPED_TRACE(row);
    const std::string count = std::to_string(row * 1237);
    // Now and then an earlier row in view turns red.
    const int coloured = row % 5 == 0 ? row - 3 : 0;
    list.SetCellText(row, 3, count);
    list.SetRowTextColour(coloured, 0xFFCC0000);
    list.EnsureVisible(row);
    std::atomic<bool> done{false};
    std::thread worker([&] {
      other.SetCellText(row, 3, count);
      other.SetRowTextColour(coloured, 0xFFCC0000);
      other.EnsureVisible(row);
      done.store(true);
    });
    while (!done.load()) std::this_thread::yield();
    worker.join();
    // Two rows a frame, as a fast run writes them.
    if (row % 2 == 1) continue;
    Advance(16);
    EXPECT_EQ(other.vertical_offset, list.vertical_offset);
    EXPECT_EQ(other.first_visible, list.first_visible);
    EXPECT_EQ(other.last_visible, list.last_visible);
    EXPECT_EQ(other.vertical_bar.Position(), list.vertical_bar.Position());
    ASSERT_TRUE(SameScreens());
  }
  EXPECT_LT(list.vertical_offset, 0) << "the rows were followed down";
  EXPECT_EQ(Presents(other_window) - other_before, Presents(window) - own_before);
}

// A worker faster than the window's thread: a frame's worth of rows written while the window's
// thread did not run are applied together, and the frame then due shows all of them, as it shows
// rows the window's thread wrote itself while their frame came.
TEST_F(ListForeignPictureTest, AFramesWorthOfRowsWrittenAtOnceShowTogetherInTheFrameThenDue) {
  MakeBothLists();
  const int own_before = Presents(window);
  for (int row = 20; row < 36; ++row) {
    list.SetCellText(row, 3, std::to_string(row * 1237));
    list.EnsureVisible(row);
    clock.advance(std::chrono::milliseconds(1));
    Pump();
  }
  ASSERT_EQ(list.last_visible, 35);
  ASSERT_EQ(Presents(window) - own_before, 1) << "one frame for the sixteen rows";

  const int other_before = Presents(other_window);
  std::thread([&] {
    for (int row = 20; row < 36; ++row) {
      other.SetCellText(row, 3, std::to_string(row * 1237));
      other.EnsureVisible(row);
      clock.advance(std::chrono::milliseconds(1));
    }
  }).join();
  Pump();
  EXPECT_EQ(Presents(other_window) - other_before, 1);
  EXPECT_EQ(other.last_visible, 35);
  EXPECT_TRUE(SameScreens());
  Advance(16);
  EXPECT_TRUE(SameScreens()) << "and the frame after";
}

}  // namespace
}  // namespace directui::list_view_testing
