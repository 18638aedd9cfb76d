// Waits on handles, time-outs and queued input; events, waitable timers, threads and sleep,
// all on the manual clock.

#include <atomic>

#include "desktop_fixture.h"
#include "platform/os/thread.h"
#include "platform/os/virtual_keys.h"

namespace platform::os::testing {
namespace {

using namespace std::chrono_literals;

// Tests the desktop's waits, wait_for_objects and msg_wait_for_multiple_objects, over events,
// thread handles and waitable timers, with time-outs taken from the fixture's manual clock. A wait
// returns WAIT_OBJECT_0 plus the index of a signalled handle. It returns WAIT_OBJECT_0 plus the
// handle count when queued input named by the wake mask is present, and WAIT_TIMEOUT when the
// time-out passes. Where a wait must block, it or its signaller runs on a Thread. The other side
// calls await_clock_waiters first, so that advancing the clock or signalling comes after that wait
// has begun.
class WaitsTest : public DesktopTest {};

// Both b (index 1) and c (index 2) are set, so the first wait reports the lower index, 1, and
// consumes only b.
TEST_F(WaitsTest, TheLowestSignalledHandleWins) {
  Event a, b, c;
  b.set();
  c.set();
  const Waitable* handles[] = {&a, &b, &c};
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_OBJECT_0 + 1);
  // b was auto-reset by that wait; c is still set.
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_OBJECT_0 + 2);
  // With both auto-reset events consumed and a zero time-out, the wait returns at once instead of
  // blocking.
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_TIMEOUT);
}

TEST_F(WaitsTest, AManualResetEventStaysSignalledUntilReset) {
  // A manual-reset event is not cleared by a satisfied wait, so two waits in a row both succeed.
  Event e{Event::Options{.manual_reset = true, .initially_set = true}};
  const Waitable* handles[] = {&e};
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_OBJECT_0);
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_OBJECT_0);
  e.reset();
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_TIMEOUT);
}

TEST_F(WaitsTest, AWaitEndsWhenAnotherThreadSignals) {
  Event e;
  // The main thread blocks with no time-out, so only this set() can end its wait.
  Thread t([&] {
    await_clock_waiters(clock);
    e.set();
  });
  const Waitable* handles[] = {&e};
  EXPECT_EQ(desktop.msg_wait_for_multiple_objects(handles, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
}

TEST_F(WaitsTest, ATimeOutEndsTheWaitOnlyWhenTheClockReachesIt) {
  Event never;
  // A start value that differs from both expected results, so reading it shows the wait has not
  // returned yet.
  std::atomic<std::uint32_t> result{0xDEAD};
  Thread t([&] {
    const Waitable* handles[] = {&never};
    result = desktop.msg_wait_for_multiple_objects(handles, 100, QS_ALLINPUT);
  });
  await_clock_waiters(clock);
  // 99 of the 100 ms have passed, so the waiting thread must still be blocked.
  clock.advance(99ms);
  EXPECT_EQ(result.load(), 0xDEADu);
  // Reaching exactly 100 ms ends the wait; the join makes the thread's write visible before it is
  // read.
  clock.advance(1ms);
  t.join();
  EXPECT_EQ(result.load(), WAIT_TIMEOUT);
}

TEST_F(WaitsTest, QueuedInputEndsTheWaitWithTheHandleCount) {
  Window w = make_window({0, 0, 100, 100});
  take_all();
  Event never;
  const Waitable* handles[] = {&never};
  desktop.post_message(w, WM_USER, 0, 0);
  // One handle was given, so queued input reports WAIT_OBJECT_0 + 1 rather than an index.
  EXPECT_EQ(desktop.msg_wait_for_multiple_objects(handles, INFINITE, QS_POSTMESSAGE),
            WAIT_OBJECT_0 + 1);
  // The wait leaves the message in the queue.
  EXPECT_EQ(take(WM_USER).size(), 1u);
}

// One wake-mask case: the mask passed to the wait, which of four inputs to queue first, and
// whether the wait should end.
struct MaskCase {
  const char* name;
  std::uint32_t mask;
  bool post;
  bool key;
  bool click;
  bool timer;
  bool wakes;
};

class WakeMaskTest : public DesktopTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(WakeMaskTest, OnlyInputTheMaskNamesEndsTheWait) {
  const MaskCase& c = GetParam();
  Window w = make_window({0, 0, 100, 100});
  take_all();
  if (c.post) desktop.post_message(w, WM_USER, 0, 0);
  if (c.key) display.type_key('A', "a");
  if (c.click) display.click({5, 5});
  if (c.timer) {
    desktop.set_timer(w, 1, 10);
    clock.advance(10ms);
  }
  // No handles and a zero time-out: matching input gives WAIT_OBJECT_0 (zero handles plus zero),
  // otherwise the wait times out.
  EXPECT_EQ(desktop.msg_wait_for_multiple_objects({}, 0, c.mask),
            c.wakes ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
}

// A posted message does not wake a key-only mask, a key does not wake a mouse-only mask, and a due
// timer does not wake a post-only mask. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Masks, WakeMaskTest,
    ::testing::Values(MaskCase{"post_all", QS_ALLINPUT, true, false, false, false, true},
                      MaskCase{"post_keys_only", QS_KEY, true, false, false, false, false},
                      MaskCase{"key_keys", QS_KEY, false, true, false, false, true},
                      MaskCase{"key_mouse_only", QS_MOUSE, false, true, false, false, false},
                      MaskCase{"click_mouse", QS_MOUSEBUTTON, false, false, true, false, true},
                      MaskCase{"timer_timer", QS_TIMER, false, false, false, true, true},
                      MaskCase{"timer_post_only", QS_POSTMESSAGE, false, false, false, true, false},
                      MaskCase{"worker_mask", 0x4BF, true, false, false, false, true},
                      MaskCase{"nothing", QS_ALLINPUT, false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaitsTest, APostFromAnotherThreadWakesAMessageWait) {
  Window w = make_window({0, 0, 100, 100});
  take_all();
  Event never;
  Thread poster([&] {
    await_clock_waiters(clock);
    desktop.post_message(w, WM_USER, 0, 0);
  });
  const Waitable* handles[] = {&never};
  EXPECT_EQ(desktop.msg_wait_for_multiple_objects(handles, INFINITE, QS_ALLINPUT),
            WAIT_OBJECT_0 + 1);
}

// The mask asks only for posted messages, yet the sent WM_USER must still be handled inside the
// wait.
TEST_F(WaitsTest, SentMessagesAreHandledDuringAWaitThatDoesNotAskForThem) {
  Window w = make_window({0, 0, 100, 100});
  take_all();
  set_handler([](Window, std::uint32_t m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) return 55;
    return std::nullopt;
  });
  Event done;
  std::atomic<LRESULT> answer{0};
  Thread sender([&] {
    answer = desktop.send_message(w, WM_USER, 0, 0);
    done.set();
  });
  // Without handling the sent message here, `done` would never come.
  const Waitable* handles[] = {&done};
  EXPECT_EQ(desktop.msg_wait_for_multiple_objects(handles, INFINITE, QS_POSTMESSAGE),
            WAIT_OBJECT_0);
  // 55 is the handler's answer, carried back through send_message to the sender thread.
  EXPECT_EQ(answer.load(), 55);
}

TEST_F(WaitsTest, WaitingForAThreadThatSendsToTheWaitersWindowDoesNotDeadlock) {
  // The thread that owns a window stops another that is inside a send to it.
  enum class Wait { join, wait_for_objects };
  // The same check is run for both ways of waiting on the sender: a plain join and a wait on its
  // thread handle.
  for (const Wait wait : {Wait::join, Wait::wait_for_objects}) {
    SCOPED_TRACE(wait == Wait::join ? "join" : "wait_for_objects");
    Window w = make_window({0, 0, 100, 100});
    take_all();
    std::atomic<LRESULT> answer{0};
    std::thread::id handled_on;
    set_handler([&](Window, std::uint32_t m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_USER) return std::nullopt;
      handled_on = std::this_thread::get_id();
      return 41;
    });
    Thread sender([&] { answer = desktop.send_message(w, WM_USER, 0, 0); });
    if (wait == Wait::join) {
      sender.join();
    } else {
      const Waitable* handles[] = {&sender.handle()};
      EXPECT_EQ(desktop.wait_for_objects(handles, INFINITE), WAIT_OBJECT_0);
      sender.join();
    }
    EXPECT_EQ(answer.load(), 41);
    // The handler ran on the waiting thread, which owns the window, not on the sender.
    EXPECT_EQ(handled_on, std::this_thread::get_id());
    desktop.destroy_window(w);
  }
}

TEST_F(WaitsTest, AThreadHandleIsSignalledWhenTheThreadEnds) {
  Event finish;
  Thread t([&] {
    const Waitable* handles[] = {&finish};
    desktop.wait_for_objects(handles, INFINITE);
  });
  const Waitable* handles[] = {&t.handle()};
  // The thread is still blocked on `finish`, so its handle is not yet signalled.
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_TIMEOUT);
  finish.set();
  EXPECT_EQ(desktop.wait_for_objects(handles, INFINITE), WAIT_OBJECT_0);
  // It stays signalled.
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_OBJECT_0);
}

TEST_F(WaitsTest, AWaitableTimerSignalsAtItsRelativeDueTime) {
  WaitableTimer timer(clock);
  // Due 50 ms from the clock's present time; at 49 ms it is not signalled, and at 50 ms it is.
  timer.set(50ms);
  const Waitable* handles[] = {&timer};
  clock.advance(49ms);
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_TIMEOUT);
  clock.advance(1ms);
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_OBJECT_0);
  // Auto-reset and no period: once.
  clock.advance(500ms);
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_TIMEOUT);
}

TEST_F(WaitsTest, AWaitOnAWaitableTimerWakesWhenTheClockGetsThere) {
  WaitableTimer timer(clock);
  std::atomic<std::uint32_t> result{0xDEAD};
  // The timer is armed before the waiter starts, so the due time is 300 ms from now whatever the
  // thread's start-up order.
  timer.set(300ms);
  Thread t([&] {
    const Waitable* handles[] = {&timer};
    // The pump-wait pattern: the timer alone, no time-out, waking for messages too.
    result = desktop.msg_wait_for_multiple_objects(handles, INFINITE, 0xFF);
  });
  await_clock_waiters(clock);
  // At 299 ms the timer is not due, so the waiter must still be blocked.
  clock.advance(299ms);
  EXPECT_EQ(result.load(), 0xDEADu);
  clock.advance(1ms);
  t.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST_F(WaitsTest, ResettingAWaitableTimerMovesItsDueTime) {
  WaitableTimer timer(clock);
  timer.set(50ms);
  clock.advance(40ms);
  // Setting it again at 40 ms moves the due time to 90 ms: at 60 ms it has not fired, and at 90 ms
  // it has.
  timer.set(50ms);
  const Waitable* handles[] = {&timer};
  clock.advance(20ms);
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_TIMEOUT);
  clock.advance(30ms);
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_OBJECT_0);
  timer.set(10ms);
  // Cancelling right after arming means nothing fires, even 100 ms later.
  timer.cancel();
  clock.advance(100ms);
  EXPECT_EQ(desktop.wait_for_objects(handles, 0), WAIT_TIMEOUT);
}

TEST_F(WaitsTest, SleepReturnsWhenTheClockHasMovedOnByItsLength) {
  std::atomic<bool> woke{false};
  Thread t([&] {
    // Sleep blocks on the manual clock, so `woke` changes only after 1000 ms of advances.
    desktop.sleep(1000);
    woke = true;
  });
  await_clock_waiters(clock);
  clock.advance(999ms);
  EXPECT_FALSE(woke.load());
  clock.advance(1ms);
  t.join();
  EXPECT_TRUE(woke.load());
}

TEST_F(WaitsTest, AcceleratedTimeRunsFasterThanRealTime) {
  // A clock running at 1000 times real speed, given to its own Desktop that shares the fixture's
  // display.
  AcceleratedClock fast(1000.0);
  Clock::TimePoint start = fast.now();
  SteadyClock real;
  Clock::TimePoint real_start = real.now();
  // 2 s of accelerated time is 2 ms of real time.
  Desktop fast_desktop(display, fast);
  EXPECT_EQ(fast_desktop.wait_for_objects({}, 2000), WAIT_TIMEOUT);
  EXPECT_GE(fast.now() - start, 2s);
  // The real-time bound is a thousand times looser than the expected 2 ms, which leaves room for
  // slow runs.
  EXPECT_LT(real.now() - real_start, 2s);
}

}  // namespace
}  // namespace platform::os::testing
