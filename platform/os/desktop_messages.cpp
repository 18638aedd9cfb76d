// Queues, sending across threads, the message loop's calls, waits and timers.

#include <algorithm>

#include "platform/os/desktop.h"
#include "platform/os/thread_queue.h"
#include "platform/os/utf.h"
#include "platform/os/wake_signal.h"
#include "platform/os/window_record.h"

namespace platform::os {
namespace {

// A zero first and last together mean no range filter at all. Otherwise the bounds are inclusive,
// so first == last == WM_KEYDOWN matches just that message, and a first above a nonzero last
// matches nothing.
bool in_range(std::uint32_t message, std::uint32_t first, std::uint32_t last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null filter accepts messages for any window, including thread messages with a null window. A
// non-null filter needs an exact handle match.
bool passes(const Message& m, Window filter, std::uint32_t first, std::uint32_t last) {
  return (!filter || m.window == filter) && in_range(m.message, first, last);
}

// Inclusive range check; take_message uses it to decide on WM_SETCURSOR, and status_of uses it to
// set QS_MOUSEBUTTON.
bool is_mouse_message(std::uint32_t m) {
  return m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL;
}
// Inclusive range check; status_of uses it to set QS_KEY.
bool is_key_message(std::uint32_t m) {
  return m >= WM_KEYDOWN && m <= WM_SYSCHAR;
}

}  // namespace

// The cursor is copied under mu_ so that both coordinates come from the same moment. The lock is
// dropped before tick_count runs. Time and point are fixed when the message is queued, not when it
// is taken.
Message Desktop::stamp(Window window, std::uint32_t message, WPARAM wparam, LPARAM lparam) const {
  Point pt;
  {
    Lock lock(mu_);
    pt = cursor_;
  }
  return Message{window, message, wparam, lparam, tick_count(), pt};
}

// Posts with no payload, so nothing is released when the message is dropped or taken.
bool Desktop::post_message(Window window, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  return post_message(window, message, wparam, lparam, nullptr);
}

bool Desktop::post_message(Window window, std::uint32_t message, WPARAM wparam, LPARAM lparam,
                           PayloadRelease release) {
  // A null window makes this a thread message on the caller's own queue. A window handle routes
  // the message to the queue of the window's owning thread.
  std::shared_ptr<ThreadQueue> queue = window ? queue_of(window) : current_queue();
  if (!queue) return false;
  Message m = stamp(window, message, wparam, lparam);
  {
    std::lock_guard lock(queue->mu);
    // An ended queue refuses the post and returns false. The payload has not been built yet, so
    // release never runs for a refused post.
    if (queue->ended) return false;
    // Made only once the message is sure to be queued: a failed post leaves the payload alone.
    auto payload =
        release != nullptr ? std::make_shared<PostedPayload>(release, wparam, lparam) : nullptr;
    queue->posted.push_back({m, {}, std::move(payload)});
  }
  // The waker fires after the lock is released, so the woken thread can take the message at once.
  queue->waker->wake();
  return true;
}

// Unlike post_message, this returns nothing: input for an unknown window or an ended queue is
// dropped silently. The modifiers held now are stored with the entry, so take_from can restore
// them as the state at the time the input was queued.
void Desktop::queue_input(Window window, std::uint32_t message, WPARAM wparam, LPARAM lparam,
                          std::u16string text) {
  std::shared_ptr<ThreadQueue> queue = queue_of(window);
  if (!queue) return;
  Message m = stamp(window, message, wparam, lparam);
  const Modifiers held = held_modifiers();
  {
    std::lock_guard lock(queue->mu);
    if (queue->ended) return;
    // A move the thread has not taken yet is replaced by the newer one.
    if (message == WM_MOUSEMOVE && !queue->input.empty() &&
        queue->input.back().msg.message == WM_MOUSEMOVE &&
        queue->input.back().msg.window == window) {
      // Only the newest queued entry is merged. For move, click, move, the last move is appended
      // because the entry before it is the click. A move for a different window is also appended.
      queue->input.back().msg = m;
      queue->input.back().modifiers = held;
    } else {
      queue->input.push_back({m, std::move(text), nullptr, held});
    }
  }
  queue->waker->wake();
}

// On the target window's own thread the procedure runs directly, with no queue. Across threads the
// call blocks until the target thread answers. It returns 0 when the window is unknown, the queue
// has ended, or the window dies before the message is taken.
LRESULT Desktop::send_message(Window window, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<ThreadQueue> target = queue_of(window);
  if (!target) return 0;
  if (target->thread == std::this_thread::get_id()) {
    return call_procedure(window, message, wparam, lparam);
  }
  std::shared_ptr<ThreadQueue> self = current_queue();
  auto sent = std::make_shared<SentMessage>();
  sent->window = window;
  sent->message = message;
  sent->wparam = wparam;
  sent->lparam = lparam;
  // The sender's waker is stored so that the answering side has something to wake this thread
  // with.
  sent->sender = self->waker;
  {
    std::lock_guard lock(target->mu);
    if (target->ended) return 0;
    target->sent.push_back(sent);
  }
  // A window destroyed before the message was in its queue would leave it there unanswered.
  if (!is_window(window)) {
    std::lock_guard lock(target->mu);
    if (std::erase(target->sent, sent) > 0) return 0;
  }
  target->waker->wake();

  // Messages sent to this thread meanwhile are handled here, so two threads sending to each
  // other both get through.
  ThreadWaker& waker = *self->waker;
  // Each pass first answers messages sent to this thread. It then checks done, arms the waker, and
  // checks again before sleeping, so a wake that lands between the check and the sleep is not
  // lost.
  for (;;) {
    handle_sent_messages(*self);
    if (sent->done.load(std::memory_order_acquire)) break;
    bool pending;
    {
      std::lock_guard lock(self->mu);
      pending = !self->sent.empty();
    }
    if (pending) continue;
    if (!waker.armed()) {
      waker.arm();  // and look again before sleeping
      continue;
    }
    const std::optional<Woken> woken = sleep_until_ready(waker.native(), kNoNativeWaitable, -1);
    // The waker is cleared only when its own waitable fired, so a signal meant for a later pass is
    // not swallowed.
    if (woken && woken->first) waker.clear();
    waker.disarm();
  }
  // The loop can break while the waker is still armed, so it is disarmed again on the way out.
  waker.disarm();
  return sent->result;
}

// Messages are popped one at a time in FIFO order. Each procedure call runs without queue.mu held,
// so a procedure may post or send to this thread. Messages that arrive during the calls are
// handled before the function returns.
void Desktop::handle_sent_messages(ThreadQueue& queue) {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard lock(queue.mu);
      if (queue.sent.empty()) return;
      sent = std::move(queue.sent.front());
      queue.sent.pop_front();
    }
    sent->complete(call_procedure(sent->window, sent->message, sent->wparam, sent->lparam));
  }
}

// Quit is a flag, not a posted entry. Clearing quit_peeked lets a new quit be handed out once
// more, with the latest code.
void Desktop::post_quit_message(int exit_code) {
  auto queue = current_queue();
  std::lock_guard lock(queue->mu);
  queue->quit_posted = true;
  queue->quit_peeked = false;
  queue->quit_code = exit_code;
}

// Finds the first matching entry in FIFO order and copies it, removing it only when remove is set.
// Entries for dead windows are skipped: a peek erases every entry for that window, while a removal
// drops only the one it found and meets the rest on later passes. Null-window entries are never
// dropped this way.
bool Desktop::take_from(std::deque<QueuedMessage>& from, ThreadQueue& queue, Message& out,
                        Window filter, std::uint32_t first, std::uint32_t last, bool remove) {
  for (;;) {
    QueuedMessage found;
    {
      std::lock_guard lock(queue.mu);
      auto it = std::find_if(from.begin(), from.end(), [&](const QueuedMessage& q) {
        return passes(q.msg, filter, first, last);
      });
      if (it == from.end()) return false;
      found = *it;
      if (remove) from.erase(it);
    }
    // Messages for windows that died after they were queued are dropped, and with them what
    // they carry (freed as the last copy goes).
    if (found.msg.window && !is_window(found.msg.window)) {
      if (!remove) {
        std::lock_guard lock(queue.mu);
        std::erase_if(from,
                      [&](const QueuedMessage& q) { return q.msg.window == found.msg.window; });
      }
      continue;
    }
    // hand_over runs only when the message leaves the queue. A peek leaves the payload with the
    // queued entry.
    if (remove && found.payload) found.payload->hand_over();
    out = found.msg;
    // Only the input deque carries modifiers. The thread's modifier state becomes the state that
    // was held when this input was queued.
    if (remove && &from == &queue.input) {
      std::lock_guard lock(queue.mu);
      queue.input_modifiers = found.modifiers;
    }
    // The key-down and its text are kept for translate_message, which accepts only this exact
    // message back.
    if (remove && (found.msg.message == WM_KEYDOWN || found.msg.message == WM_SYSKEYDOWN)) {
      std::lock_guard lock(queue.mu);
      queue.last_key = found.msg;
      queue.last_key_text = std::move(found.text);
    }
    return true;
  }
}

// WM_PAINT is never queued. It is made from the dirty rectangles, in z_order_ from front to back,
// for visible windows of this thread only. There is no remove flag because it keeps coming until
// begin_paint or validate_rect clears the dirty area.
bool Desktop::take_paint(ThreadQueue& queue, Message& out, Window filter, std::uint32_t first,
                         std::uint32_t last) {
  if (!in_range(WM_PAINT, first, last)) return false;
  Lock lock(mu_);
  for (Window w : z_order_) {
    WindowRecord* rec = find(w);
    if (!rec || rec->queue.get() != &queue || rec->dirty.empty() || !rec->visible()) continue;
    if (filter && filter != w) continue;
    out = Message{w, WM_PAINT, 0, 0, tick_ms(clock_.now()), cursor_};
    return true;
  }
  return false;
}

// Picks the earliest overdue timer that matches the filter. lparam carries the serial only when
// the timer has a routine, which is how dispatch_message recognises a routine call. A peek does
// not reschedule, so repeated peeks return the same timer.
bool Desktop::take_timer(ThreadQueue& queue, Message& out, Window filter, std::uint32_t first,
                         std::uint32_t last, bool remove) {
  if (!in_range(WM_TIMER, first, last)) return false;
  Clock::TimePoint now = clock_.now();
  std::lock_guard lock(queue.mu);
  MessageTimer* due = nullptr;
  for (MessageTimer& t : queue.timers) {
    if (t.due > now || (filter && t.window != filter)) continue;
    if (!due || t.due < due->due) due = &t;
  }
  if (!due) return false;
  out =
      Message{due->window,  WM_TIMER, due->id, due->routine ? static_cast<LPARAM>(due->serial) : 0,
              tick_ms(now), {}};
  // The next one counts from now: a late thread gets one message, not a burst.
  if (remove) due->due = now + due->period;
  return true;
}

// Sources are tried in this order: posted, input, quit, paint, then timers. Quit therefore waits
// until posted and input messages that match the filter have been taken. The quit message ignores
// the window filter and the range.
bool Desktop::take_message(ThreadQueue& queue, Message& out, Window filter, std::uint32_t first,
                           std::uint32_t last, bool remove) {
  if (take_from(queue.posted, queue, out, filter, first, last, remove)) return true;
  if (take_from(queue.input, queue, out, filter, first, last, remove)) {
    if (remove && is_mouse_message(out.message)) after_mouse_message_taken(out);
    return true;
  }
  {
    std::lock_guard lock(queue.mu);
    if (queue.quit_posted && !queue.quit_peeked) {
      out = Message{{}, WM_QUIT, static_cast<WPARAM>(queue.quit_code), 0, tick_count(), {}};
      if (remove) queue.quit_peeked = true;
      return true;
    }
  }
  if (take_paint(queue, out, filter, first, last)) return true;
  return take_timer(queue, out, filter, first, last, remove);
}

// Sends WM_SETCURSOR synchronously to the target window, except for the wheel and while a capture
// is set. lparam packs HTCLIENT with the mouse message.
void Desktop::after_mouse_message_taken(const Message& m) {
  if (m.message == WM_MOUSEWHEEL || capture()) return;
  send_message(m.window, WM_SETCURSOR, static_cast<WPARAM>(window_to_param(m.window)),
               make_lparam(static_cast<int>(HTCLIENT), static_cast<int>(m.message)));
}

// Polls the backend's event waitable with a zero timeout, so this never blocks. A thread with no
// windows skips the backend entirely.
void Desktop::pump_display(ThreadQueue& queue) {
  {
    std::lock_guard lock(queue.mu);
    if (queue.window_count == 0) return;
  }
  display([](DisplayBackend& b) {
    const NativeWaitable events = b.event_fd();
    if (events == kNoNativeWaitable) return;
    const std::optional<Woken> woken = sleep_until_ready(events, kNoNativeWaitable, 0);
    if (woken && woken->first) b.drain();
  });
}

// Returns the earliest due time, overdue ones included, or nullopt when the thread has no timers.
std::optional<Clock::TimePoint> Desktop::next_timer_due(ThreadQueue& queue) {
  std::lock_guard lock(queue.mu);
  std::optional<Clock::TimePoint> next;
  for (const MessageTimer& t : queue.timers) {
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

// The hooks capture this and queue by reference, so they must be used only while the queue is
// alive. The callers use them within their own scope. Display hooks are added only if the thread
// owned windows when the hooks were built. The display is flushed before each sleep.
WaitHooks Desktop::queue_wait_hooks(ThreadQueue& queue, std::function<bool()> ready) {
  WaitHooks hooks;
  hooks.input_ready = std::move(ready);
  hooks.input_due = [this, &queue] { return next_timer_due(queue); };
  bool owns_windows;
  {
    std::lock_guard lock(queue.mu);
    owns_windows = queue.window_count > 0;
  }
  if (owns_windows) {
    hooks.extra = display([](DisplayBackend& b) { return b.event_fd(); });
    hooks.extra_ready = [this] { display([](DisplayBackend& b) { b.drain(); }); };
    hooks.before_sleep = [this] { display([](DisplayBackend& b) { b.flush(); }); };
  }
  return hooks;
}

// Returns false only for WM_QUIT. Each pass answers sent messages, drains the display, then takes
// a message. When nothing is there it waits; the wait's readiness probe peeks with remove false,
// so waking consumes nothing.
bool Desktop::get_message(Message& out, Window filter, std::uint32_t first, std::uint32_t last) {
  auto queue = current_queue();
  for (;;) {
    {
      // Once handed out, WM_QUIT ends every further loop of the thread, nested ones included.
      std::lock_guard lock(queue->mu);
      // take_message sets quit_peeked when it hands out WM_QUIT, so this check makes the quit
      // sticky for every later call on the thread.
      if (queue->quit_posted && queue->quit_peeked) {
        out = Message{{}, WM_QUIT, static_cast<WPARAM>(queue->quit_code), 0, tick_count(), {}};
        return false;
      }
    }
    handle_sent_messages(*queue);
    pump_display(*queue);
    if (take_message(*queue, out, filter, first, last, true)) return out.message != WM_QUIT;
    Message probe;
    WaitHooks hooks = queue_wait_hooks(*queue, [&] {
      handle_sent_messages(*queue);
      return take_message(*queue, probe, filter, first, last, false);
    });
    wait_for_any(clock_, {}, std::nullopt, &hooks);
  }
}

// Never waits. Of remove, only the PM_REMOVE bit is read.
bool Desktop::peek_message(Message& out, Window filter, std::uint32_t first, std::uint32_t last,
                           std::uint32_t remove) {
  auto queue = current_queue();
  handle_sent_messages(*queue);
  pump_display(*queue);
  return take_message(*queue, out, filter, first, last, (remove & PM_REMOVE) != 0);
}

// The probe peeks unfiltered, so any takeable message ends the wait, but none is removed.
void Desktop::wait_message() {
  auto queue = current_queue();
  Message probe;
  WaitHooks hooks = queue_wait_hooks(*queue, [&] {
    handle_sent_messages(*queue);
    return take_message(*queue, probe, {}, 0, 0, false);
  });
  wait_for_any(clock_, {}, std::nullopt, &hooks);
}

// A pending quit counts as a posted message. Mouse moves are reported apart from buttons. Timers
// count only once due. Paint is checked last, outside queue.mu, because take_paint locks mu_, and
// other code takes mu_ before a queue's mu.
std::uint32_t Desktop::status_of(ThreadQueue& queue) {
  std::uint32_t bits = 0;
  {
    std::lock_guard lock(queue.mu);
    if (!queue.posted.empty() || (queue.quit_posted && !queue.quit_peeked)) {
      bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    if (!queue.sent.empty()) bits |= QS_SENDMESSAGE;
    for (const QueuedMessage& q : queue.input) {
      std::uint32_t m = q.msg.message;
      if (is_key_message(m))
        bits |= QS_KEY;
      else if (m == WM_MOUSEMOVE)
        bits |= QS_MOUSEMOVE;
      else if (is_mouse_message(m))
        bits |= QS_MOUSEBUTTON;
    }
    Clock::TimePoint now = clock_.now();
    for (const MessageTimer& t : queue.timers) {
      if (t.due <= now) bits |= QS_TIMER;
    }
  }
  Message probe;
  if (take_paint(queue, probe, {}, 0, 0)) bits |= QS_PAINT;
  return bits;
}

std::uint32_t Desktop::queue_status() {
  return status_of(*current_queue());
}

// Without QS_SENDMESSAGE in wake_mask, sent messages are answered during the wait and never end
// it. With it, they stay queued, status_of reports them, and the wait returns.
std::uint32_t Desktop::msg_wait_for_multiple_objects(std::span<const Waitable* const> handles,
                                                     std::uint32_t timeout_ms,
                                                     std::uint32_t wake_mask) {
  auto queue = current_queue();
  WaitHooks hooks = queue_wait_hooks(*queue, [&] {
    if (!(wake_mask & QS_SENDMESSAGE)) handle_sent_messages(*queue);
    return (status_of(*queue) & wake_mask) != 0;
  });
  return wait_for_any(clock_, handles, timeout_from_ms(timeout_ms), &hooks);
}

std::uint32_t Desktop::wait_for_objects(std::span<const Waitable* const> handles,
                                        std::uint32_t timeout_ms) {
  // A thread that owns no windows does a plain wait with no hooks.
  if (!current_thread_owns_windows())
    return wait_for_any(clock_, handles, timeout_from_ms(timeout_ms));
  const WaitHooks hooks = sent_message_handling_hooks();
  return wait_for_any(clock_, handles, timeout_from_ms(timeout_ms), &hooks);
}

void Desktop::sleep(std::uint32_t ms) {
  // Zero only yields the thread.
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  wait_for_any(clock_, {}, timeout_from_ms(ms));
}

// Accepts only the last key-down that take_from removed, compared on every field including time,
// so any other or synthesized message gives false. It posts one char message per UTF-16 unit: a
// surrogate pair posts two.
bool Desktop::translate_message(const Message& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  auto queue = current_queue();
  std::u16string text;
  {
    std::lock_guard lock(queue->mu);
    const Message& k = queue->last_key;
    if (k.window != message.window || k.message != message.message || k.wparam != message.wparam ||
        k.lparam != message.lparam || k.time != message.time) {
      return false;
    }
    // The text is copied out so the posts below run after queue->mu is released, since
    // post_message locks that mutex itself.
    text = queue->last_key_text;
  }
  if (text.empty()) return false;
  std::uint32_t char_message = message.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  for (char16_t unit : text) post_message(message.window, char_message, unit, message.lparam);
  return true;
}

// A timer message with a nonzero lparam is looked up by window, id and serial. set_timer gives a
// restarted timer a new serial, so a message from before the restart finds no routine. The routine
// gets tick_count as its last argument, and the call returns 0. Other messages with a null window
// also return 0.
LRESULT Desktop::dispatch_message(const Message& message) {
  if (message.message == WM_TIMER && message.lparam != 0) {
    auto queue = message.window ? queue_of(message.window) : current_queue();
    if (!queue) return 0;
    std::shared_ptr<const TimerProc> routine;
    {
      std::lock_guard lock(queue->mu);
      for (const MessageTimer& t : queue->timers) {
        if (t.window == message.window && t.id == message.wparam &&
            static_cast<LPARAM>(t.serial) == message.lparam) {
          routine = t.routine;
        }
      }
    }
    // A timer killed after its message was taken calls nothing.
    if (routine) (*routine)(message.window, WM_TIMER, message.wparam, tick_count());
    return 0;
  }
  if (!message.window) return 0;
  return call_procedure(message.window, message.message, message.wparam, message.lparam);
}

// A null window makes a thread timer; it gets a fresh id unless the given id already names one of
// the thread's timers. Passing an existing id restarts that timer with a new serial and due time.
// The function returns the id, or 0 on failure.
std::uintptr_t Desktop::set_timer(Window window, std::uintptr_t id, std::uint32_t ms,
                                  TimerProc routine) {
  std::shared_ptr<ThreadQueue> queue = window ? queue_of(window) : current_queue();
  if (!queue) return 0;
  auto shared_routine = routine ? std::make_shared<const TimerProc>(std::move(routine)) : nullptr;
  // A zero interval becomes 1 ms, so the period is never zero.
  Clock::Duration period = std::chrono::milliseconds(std::max<std::uint32_t>(ms, 1));
  auto same = [&](const MessageTimer& t) { return t.window == window && t.id == id; };
  bool exists;
  {
    std::lock_guard lock(queue->mu);
    exists = std::any_of(queue->timers.begin(), queue->timers.end(), same);
  }
  std::uint64_t serial;
  {
    // mu_ and queue->mu are taken one after the other, never nested here.
    Lock lock(mu_);
    serial = next_timer_serial_++;
    if (!window && !exists) id = next_thread_timer_id_++;
  }
  {
    std::lock_guard lock(queue->mu);
    if (queue->ended) return 0;
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(), same);
    // The first firing comes one full period from now, for a new timer and a restarted one alike.
    MessageTimer timer{window, id, period, clock_.now() + period, shared_routine, serial};
    if (it != queue->timers.end()) {
      *it = timer;  // restarts it
    } else {
      queue->timers.push_back(timer);
    }
  }
  queue->waker->wake();
  return id;
}

// Messages already taken for a killed timer still reach dispatch_message, but they find no routine
// there.
bool Desktop::kill_timer(Window window, std::uintptr_t id) {
  std::shared_ptr<ThreadQueue> queue = window ? queue_of(window) : current_queue();
  if (!queue) return false;
  std::lock_guard lock(queue->mu);
  return std::erase_if(queue->timers,
                       [&](const MessageTimer& t) { return t.window == window && t.id == id; }) > 0;
}

}  // namespace platform::os
