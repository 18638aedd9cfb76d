// A label's text set from another thread is stored and painted on the window's thread.
#include <atomic>
#include <thread>

#include "directui/controls/label.h"
#include "support/control_fixture.h"

namespace directui::controls_testing {
namespace {

// Records which thread delivers each WM_PAINT, so the test can compare it with the thread that
// runs the window.
class ThreadNotingLabel : public Label {
 public:
  LRESULT OnMessage(Element*, std::uint32_t message, WPARAM, LPARAM) override {
    if (message == os::WM_PAINT) paint_threads.push_back(std::this_thread::get_id());
    return -1;
  }
  std::vector<std::thread::id> paint_threads;
};

TEST_F(ControlTest, TextFromAnotherThreadIsPaintedOnTheWindowThread) {
  Attach();
  ThreadNotingLabel label;
  ASSERT_NE(label.Create(Window(), 20, 40, 150, 24, {.text = "abc"}), nullptr);
  Pump();
  label.paint_threads.clear();
  const Ink before = InkIn({20, 40, 170, 64});

  std::atomic<bool> done{false};
  std::string answer;
  // done is atomic because the main thread polls it while the worker writes it.
  std::thread worker([&] {
    answer = label.SetText("abcdefgh");
    done = true;
  });
  while (!done) Pump();
  worker.join();

  EXPECT_EQ(answer, "abcdefgh");
  // Exactly one paint, and it ran on the test's own thread, not the worker.
  ASSERT_EQ(label.paint_threads.size(), 1u);
  EXPECT_EQ(label.paint_threads[0], std::this_thread::get_id());
  EXPECT_GT(InkIn({20, 40, 170, 64}).box.right, before.box.right);
}

}  // namespace
}  // namespace directui::controls_testing
