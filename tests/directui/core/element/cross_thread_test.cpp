/*
 * Checks that work aimed at an element from a thread other than its window's thread is carried
 * over and run on the window's thread. Each test builds a Screen and a TestHost and creates a
 * probe element. A worker thread then sends or posts events, runs or posts operations, or calls
 * mutators, while the test thread pumps the window's messages or waits on the worker. The probes
 * record std::this_thread::get_id() in their class handler, so the test can check that every
 * handler ran on the test thread that created the window. Other cases cover a window or element
 * that is already gone or ends mid-run, painting refused off its thread, and queued operations
 * that are dropped and freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "directui/core/base/thread_check.h"
#include "directui/core/element/window_thread_call.h"
#include "platform/os/thread.h"
#include "test_host.h"

namespace directui {
namespace {

using element_testing::ProbeElement;
using element_testing::Screen;
using element_testing::TestHost;
namespace os = platform::os;

// Runs the window's messages until the worker says it is done.
void PumpUntilWorkerDone(os::Desktop& desktop, std::uint32_t done) {
  // get_message blocks until a message is queued or a cross-thread call needs serving. Because the
  // loop breaks only after dispatching, the done code itself also reaches the window procedure.
  os::Message message;
  while (desktop.get_message(message)) {
    desktop.dispatch_message(message);
    // The worker posts the done code after all its other calls, so every message it queued before
    // that has already been dispatched by now.
    if (message.message == done) break;
  }
}

// Notes the thread its class handler runs on.
class ThreadProbe : public ProbeElement {
 public:
  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override {
    // Only these two codes are recorded, so the creation and paint messages do not count. The
    // click returns 77, which lets a test see the handler's answer travel back to the sending
    // thread.
    if (message == EXM_CLICK || message == EXM_MOUSEENTER)
      threads.push_back(std::this_thread::get_id());
    if (message == EXM_CLICK) return 77;
    return ProbeElement::HandleMessage(element, message, wparam, lparam);
  }
  // Written by the class handler and read by the test only after the worker has been joined or the
  // pump has ended.
  std::vector<std::thread::id> threads;
};

TEST(CrossThreadTest, EventsFromAnotherThreadRunOnTheWindowsThread) {
  Screen screen;
  TestHost host(screen, 50, 50);
  ThreadProbe element;
  element.Create(host.window, MakeRectF(1, 1, 10, 10));
  // A private code that the host procedure does not handle itself; it only marks the end of the
  // worker's calls.
  constexpr std::uint32_t kWorkerDone = os::WM_USER + 9;

  LRESULT sent = 0;
  bool posted = false;
  // SendEvent waits until the window's thread handles the click, so the worker stays blocked here
  // until the pump below runs.
  std::thread worker([&] {
    sent = element.SendEvent(EXM_CLICK, 0, 0);
    posted = element.PostEvent(EXM_MOUSEENTER, 0, 0);
    screen.desktop.post_message(host.window.window, kWorkerDone, 0, 0);
  });
  // The pump must come before join: the worker's send is served only while this thread handles
  // messages, so joining first would leave the worker waiting.
  PumpUntilWorkerDone(screen.desktop, kWorkerDone);
  worker.join();

  EXPECT_EQ(sent, 77);
  EXPECT_TRUE(posted);
  // Two entries are expected: the sent click, then the posted mouse-enter, which the pump handles
  // before the done code.
  ASSERT_EQ(element.threads.size(), 2u);
  EXPECT_EQ(element.threads[0], std::this_thread::get_id());
  EXPECT_EQ(element.threads[1], std::this_thread::get_id());
}

TEST(CrossThreadTest, AnOperationFromAnotherThreadRunsOnTheWindowsThreadWithItsResult) {
  Screen screen;
  TestHost host(screen, 50, 50);
  ThreadProbe element;
  element.Create(host.window, MakeRectF(1, 1, 10, 10));
  constexpr std::uint32_t kWorkerDone = os::WM_USER + 9;

  std::thread::id ran_on;
  int answer = 0;
  bool void_ran = false;
  std::thread worker([&] {
    // The operation's return value comes back to the worker, for example 41 + 1 gives 42 as the
    // result of this call.
    answer = RunOnWindowThread(element, [&] {
      ran_on = std::this_thread::get_id();
      return 41 + 1;
    });
    // For an operation that returns nothing, the call answers a bool telling whether it ran.
    void_ran = RunOnWindowThread(element, [] {});
    screen.desktop.post_message(host.window.window, kWorkerDone, 0, 0);
  });
  PumpUntilWorkerDone(screen.desktop, kWorkerDone);
  worker.join();

  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(void_ran);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  // Called on the window's own thread, the operation runs in place with no message round trip, so
  // 5 comes back even though nothing pumps.
  EXPECT_EQ(RunOnWindowThread(element, [] { return 5; }), 5) << "on the window's thread: directly";
}

TEST(CrossThreadTest, AnOperationForAGoneWindowAnswersTheEmptyResultWithoutRunning) {
  Screen screen;
  ThreadProbe element;
  {
    TestHost host(screen, 50, 50);
    element.Create(host.window, MakeRectF(1, 1, 10, 10));
    // The window is destroyed here, and the host's destructor then destroys the element, so the
    // worker targets an element with no window.
    screen.desktop.destroy_window(host.window.window);
  }
  bool ran = false;
  int answer = 1;
  std::thread worker([&] {
    answer = RunOnWindowThread(
        element,
        [&] {
          ran = true;
          return 9;
        },
        -1);
  });
  // Nothing pumps before this join, so the call must return without waiting on the window's
  // thread.
  worker.join();
  EXPECT_EQ(answer, -1);
  EXPECT_FALSE(ran);
}

// Notes the thread every message of its class handler runs on.
class ThreadLog : public ProbeElement {
 public:
  LRESULT HandleMessage(Element* element, std::uint32_t message, WPARAM wparam,
                        LPARAM lparam) override {
    threads.push_back(std::this_thread::get_id());
    return ProbeElement::HandleMessage(element, message, wparam, lparam);
  }
  std::vector<std::thread::id> threads;
};

TEST(CrossThreadTest, AWorkerInsideACallIsServedWhileTheWindowsThreadWaitsForIt) {
  // Stopping a worker: the window's thread waits for it to end while the worker is inside a
  // call to the window's thread.
  enum class Wait { join, wait_for_objects };
  // The same case is run with each kind of wait the window's thread can use while the worker is
  // blocked in its call.
  for (const Wait wait : {Wait::join, Wait::wait_for_objects}) {
    SCOPED_TRACE(wait == Wait::join ? "join" : "wait_for_objects");
    Screen screen;
    TestHost host(screen, 50, 50);
    ThreadProbe element;
    element.Create(host.window, MakeRectF(1, 1, 10, 10));
    std::thread::id ran_on;
    int answer = 0;
    os::Thread worker([&] {
      answer = RunOnWindowThread(element, [&] {
        ran_on = std::this_thread::get_id();
        return 7;
      });
    });
    // Neither branch pumps. Answer 7 and ran_on matching this thread show that the call was served
    // during the wait itself.
    if (wait == Wait::join) {
      worker.join();
    } else {
      // The array holds one handle, so WAIT_OBJECT_0 means the worker's thread handle was
      // signalled. Join then reaps the thread.
      const os::Waitable* handles[] = {&worker.handle()};
      EXPECT_EQ(screen.desktop.wait_for_objects(handles, os::INFINITE), os::WAIT_OBJECT_0);
      worker.join();
    }
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
  }
}

TEST(CrossThreadTest, MutatorsCalledFromAnotherThreadRunOnTheWindowsThread) {
  Screen screen;
  TestHost host(screen, 50, 50);
  ThreadLog element;
  element.Create(host.window, MakeRectF(1, 1, 10, 10));
  // Creation already logged messages, so the list is cleared to make the check at the end cover
  // only what the worker's changes raised.
  element.threads.clear();
  constexpr std::uint32_t kWorkerDone = os::WM_USER + 9;
  // The promise is set only after SetTag returns. The timed wait below can therefore show that the
  // call is still blocked while nobody pumps.
  std::promise<void> first_call_returned;
  std::future<void> first_call = first_call_returned.get_future();
  std::string tag;
  int alpha = 0;
  int visible = 1;
  std::thread worker([&] {
    tag = element.SetTag("worker");
    first_call_returned.set_value();
    visible = element.SetVisible(0);
    // Changing the width from 10 to 12 makes the element's canvas be remade, which the check on
    // canvas.width() relies on.
    element.Move({.x = 20, .width = 12});
    alpha = element.SetAlpha(100);
    element.BindEvent(EXM_CLICK, [](RoutineArg, RoutineArg, RoutineArg, RoutineArg) {});
    screen.desktop.post_message(host.window.window, kWorkerDone, 0, 0);
  });
  // While the window's thread handles nothing, the change cannot happen: it waits for it.
  EXPECT_EQ(first_call.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  // Nothing has been applied yet: the change waits on the window's thread rather than running on
  // the worker.
  EXPECT_TRUE(element.tag_text.empty());
  PumpUntilWorkerDone(screen.desktop, kWorkerDone);
  worker.join();

  EXPECT_EQ(tag, "worker");
  EXPECT_EQ(element.tag_text, "worker");
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(element.visible, 0);
  EXPECT_EQ(element.bounds.x, 20);
  // The message streamed with this check states where the canvas was remade.
  EXPECT_EQ(element.canvas.width(), 12) << "the canvas was made again on the window's thread";
  EXPECT_EQ(alpha, 100);
  // Every handler the changes raised (hide, size, paint, alpha) ran here.
  ASSERT_FALSE(element.threads.empty());
  for (const std::thread::id& t : element.threads) EXPECT_EQ(t, std::this_thread::get_id());
}

TEST(CrossThreadTest, PaintingFromAnotherThreadIsRefusedAndNamed) {
  Screen screen;
  TestHost host(screen, 50, 50);
  ProbeElement element;
  element.Create(host.window, MakeRectF(1, 1, 10, 10));
  std::mutex mu;
  std::vector<std::string> refused;
  // A collector replaces the wrong-thread handler and records each refused operation's name. The
  // mutex is needed because the handler runs on the worker. The previous handler is kept and
  // restored after the join.
  const WrongThreadHandler before = SetWrongThreadHandler([&](std::string_view operation) {
    std::lock_guard lock(mu);
    refused.emplace_back(operation);
  });
  // Both start at values the calls must overwrite: began must turn false, and dispatched must turn
  // from -5 to 0.
  bool began = true;
  LRESULT dispatched = -5;
  std::thread worker([&] {
    ElementPaintContext context;
    // Each of the three calls is refused on the worker, and each refusal reports its own name in
    // call order. EndElementPaint is reported too, even after a failed begin.
    began = BeginElementPaint(&element, context, std::nullopt, true);
    EndElementPaint(&element, context);
    dispatched = DispatchElementMessage(&element, EXM_CLICK, 0, 0);
  });
  worker.join();
  SetWrongThreadHandler(before);
  EXPECT_FALSE(began);
  EXPECT_EQ(dispatched, 0);
  EXPECT_EQ(element.Count(EXM_CLICK), 0);
  EXPECT_EQ(refused, (std::vector<std::string>{"BeginElementPaint", "EndElementPaint",
                                               "DispatchElementMessage"}));
}

TEST(CrossThreadTest, CallsRacingWithTheEndOfTheWindowOrElementReturnTheEmptyResult) {
  enum class Ending { window, element };
  for (const Ending ending : {Ending::window, Ending::element}) {
    SCOPED_TRACE(ending == Ending::window ? "window destroyed" : "element destroyed");
    Screen screen;
    TestHost host(screen, 50, 50);
    ProbeElement element;
    element.Create(host.window, MakeRectF(1, 1, 10, 10));
    // The fifth call ends the window (or the element) while the worker goes on calling.
    int served = 0;
    // Runs inside the fifth operation on the window's thread, so it ends the window or the element
    // while the worker is still looping.
    const auto end = [&] {
      if (ending == Ending::window) {
        screen.desktop.destroy_window(host.window.window);
      } else {
        element.Destroy();
      }
    };
    std::vector<int> answers;
    // os::Thread is used so that the join below serves the worker's calls. No pump is needed.
    os::Thread worker([&] {
      for (int i = 0; i < 50; ++i) {
        answers.push_back(RunOnWindowThread(
            element,
            [&] {
              // The fifth operation still returns 7 after ending the target. From the sixth call
              // on, nothing runs and -1 comes back, giving 5 sevens and 45 minus-ones.
              if (++served == 5) end();
              return 7;
            },
            -1));
      }
    });
    worker.join();
    EXPECT_EQ(served, 5);
    ASSERT_EQ(answers.size(), 50u);
    EXPECT_EQ(std::count(answers.begin(), answers.begin() + 5, 7), 5);
    EXPECT_EQ(std::count(answers.begin() + 5, answers.end(), -1), 45);
  }
}

// A posted operation runs later, on the window's thread, in the order of the thread's queue,
// never during the call that posts it.
TEST(CrossThreadTest, APostedOperationRunsLaterOnTheWindowsThreadInQueueOrder) {
  Screen screen;
  TestHost host(screen, 50, 50);
  ThreadProbe element;
  element.Create(host.window, MakeRectF(1, 1, 10, 10));
  constexpr std::uint32_t kWorkerDone = os::WM_USER + 9;

  std::vector<std::string> order;
  std::vector<std::thread::id> ran_on;
  // `what` is captured by value because each returned operation runs after note() has returned.
  // The vectors are captured by reference.
  const auto note = [&](std::string what) {
    return [&, what] {
      order.push_back(what);
      ran_on.push_back(std::this_thread::get_id());
    };
  };
  // Even on the window's own thread, a post only queues the operation, so order stays empty until
  // the pump.
  EXPECT_TRUE(PostToWindowThread(element, note("here")));
  EXPECT_TRUE(order.empty()) << "posted on the window's thread: still later";
  std::thread worker([&] {
    EXPECT_TRUE(PostToWindowThread(element, note("first")));
    EXPECT_TRUE(element.PostEvent(EXM_MOUSEENTER, 0, 0));
    EXPECT_TRUE(PostToWindowThread(element, note("second")));
    screen.desktop.post_message(host.window.window, kWorkerDone, 0, 0);
  });
  worker.join();
  // The worker has finished posting, but nothing has run, because this thread has not handled its
  // queue yet.
  EXPECT_TRUE(order.empty());
  PumpUntilWorkerDone(screen.desktop, kWorkerDone);

  EXPECT_EQ(order, (std::vector<std::string>{"here", "first", "second"}));
  // The probe records only clicks and mouse-enters, so its single entry is the posted event.
  ASSERT_EQ(element.threads.size(), 1u) << "the event between the two operations";
  for (const std::thread::id id : ran_on) EXPECT_EQ(id, std::this_thread::get_id());
}

// An operation still queued when its element or window ends never runs, and what it holds is
// freed; a post for an element that is not there is refused.
TEST(CrossThreadTest, APostedOperationOutlivedByItsElementOrWindowIsDroppedAndFreed) {
  enum class Ending { window, element };
  for (const Ending ending : {Ending::window, Ending::element}) {
    SCOPED_TRACE(ending == Ending::window ? "window destroyed" : "element destroyed");
    Screen screen;
    TestHost host(screen, 50, 50);
    ProbeElement element;
    element.Create(host.window, MakeRectF(1, 1, 10, 10));
    // The posted operation captures a copy of this pointer. use_count then shows whether the
    // queued operation is still alive.
    const auto held = std::make_shared<int>(0);
    bool ran = false;
    std::thread worker(
        [&] { EXPECT_TRUE(PostToWindowThread(element, [&ran, held] { ran = true; })); });
    worker.join();
    // One count is held here and one by the operation waiting in the queue.
    EXPECT_EQ(held.use_count(), 2);
    if (ending == Ending::window) {
      screen.desktop.destroy_window(host.window.window);
    } else {
      element.Destroy();
    }
    os::Message message;
    // Draining the queue is what would run the operation, if it had not been dropped when its
    // target ended.
    while (screen.desktop.peek_message(message, {}, 0, 0, os::PM_REMOVE))
      screen.desktop.dispatch_message(message);
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 1) << "the queued operation is freed";
    // With the element gone, a new post is refused at once and answers false.
    EXPECT_FALSE(PostToWindowThread(element, [&ran] { ran = true; }));
  }
}

}  // namespace
}  // namespace directui
