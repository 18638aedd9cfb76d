/*
 * Owns the windows, classes and per-thread message queues of one display backend, and routes every
 * backend call through BackendCall. Events the backend reports through Sink while a thread is
 * inside a backend call are held and run once the outermost call has let the backend go; events
 * reported outside a call run at once. Window and queue records are guarded by mu_, and windows
 * whose thread has ended count as gone in find until reap_dead_threads_windows removes them. Each
 * Desktop takes a serial so a thread's cached queue is never used with another desktop.
 */
#include "platform/os/desktop.h"

#include <atomic>

#include "platform/os/thread_queue.h"
#include "platform/os/window_ends.h"
#include "platform/os/window_record.h"

namespace platform::os {
namespace {

std::atomic<std::uint64_t> next_desktop_serial{1};

}  // namespace

// Turns what the display reports into the desktop's input handling.
// Turns what the display reports into the desktop's input handling, once the backend is free.
class Desktop::Sink final : public DisplayEventSink {
 public:
  explicit Sink(Desktop& d) : d_(d) {}
  void pointer_moved(Window over, Point screen) override {
    // Every callback captures its arguments by value, so it can run after the backend call that
    // reported it has returned.
    d_.report([this, over, screen] { d_.pointer_moved(over, screen); });
  }
  void button(Window over, Point screen, MouseButton b, bool pressed, Modifiers m) override {
    d_.report([this, over, screen, b, pressed, m] { d_.button(over, screen, b, pressed, m); });
  }
  void wheel(Window over, Point screen, int notches, Modifiers m) override {
    d_.report([this, over, screen, notches, m] { d_.wheel(over, screen, notches, m); });
  }
  void key(Window window, const KeyEvent& event) override {
    d_.report([this, window, event] { d_.key(window, event); });
  }
  void focus_changed(Window window, bool has_focus) override {
    d_.report([this, window, has_focus] { d_.focus_changed(window, has_focus); });
  }
  void geometry_changed(Window window, Rect bounds) override {
    d_.report([this, window, bounds] { d_.geometry_changed(window, bounds); });
  }
  void show_state_changed(Window window, NativeShowState state) override {
    d_.report([this, window, state] { d_.show_state_changed(window, state); });
  }
  void exposed(Window window, Rect area) override {
    // An exposed area becomes an invalidated one, so the window repaints it.
    d_.report([this, window, area] { d_.invalidate_rect(window, area); });
  }
  void close_requested(Window window) override {
    // A request to close arrives as a WM_SYSCOMMAND with SC_CLOSE posted to the window.
    d_.report([this, window] { d_.post_message(window, WM_SYSCOMMAND, SC_CLOSE, 0); });
  }
  void move_size_ended(Window window) override {
    d_.report([this, window] { d_.move_size_ended(window); });
  }

 private:
  Desktop& d_;
};

Desktop::BackendCall::BackendCall(Desktop& desktop) : desktop_(desktop) {
  desktop_.backend_mu_.lock();
  // Nested BackendCalls on one thread count depth; only the outermost records the thread that owns
  // the report list.
  if (desktop_.backend_depth_++ == 0) desktop_.backend_thread_ = std::this_thread::get_id();
}

Desktop::BackendCall::~BackendCall() {
  std::vector<std::function<void()>> reports;
  // Only the outermost call takes the held reports, so nested calls leave them for it.
  if (--desktop_.backend_depth_ == 0) {
    desktop_.backend_thread_ = std::thread::id{};
    reports.swap(desktop_.reports_);
  }
  desktop_.backend_mu_.unlock();
  // While the desktop is being destroyed, held reports are dropped rather than run against it.
  if (desktop_.closing_) return;
  // Reports run after the unlock, so a handler may call the backend again.
  for (const std::function<void()>& handling : reports) handling();
}

void Desktop::report(std::function<void()> handling) {
  // Only the thread inside the backend call may add to the list it guards.
  if (backend_thread_.load() == std::this_thread::get_id()) {
    reports_.push_back(std::move(handling));
    return;
  }
  handling();
}

Desktop::Desktop(DisplayBackend& backend, const Clock& clock)
    : backend_(backend),
      clock_(clock),
      sink_(std::make_unique<Sink>(*this)),
      serial_(next_desktop_serial.fetch_add(1)) {
  // The sink is set first, so events raised during the queries below reach the desktop.
  display([&](DisplayBackend& b) { b.set_sink(sink_.get()); });
  frame_interval_ = display([](DisplayBackend& b) { return b.frame_interval(); });
  scale_ = display([](DisplayBackend& b) { return b.scale(); });
  // The cursor keeps its default when the backend does not know where the pointer is.
  if (auto p = display([](DisplayBackend& b) { return b.pointer_position(); })) cursor_ = *p;
}

Desktop::~Desktop() {
  // Set first so reports released by the backend call below are dropped.
  closing_ = true;
  std::vector<Window> all;
  {
    Lock lock(mu_);
    // Handles are collected under mu_ and destroyed afterwards on the backend, so mu_ is not held
    // during the backend call; the sink is detached last.
    for (auto& [id, rec] : windows_) all.push_back(rec->handle);
    windows_.clear();
    NoteWindowEnd();
    z_order_.clear();
  }
  display([&](DisplayBackend& b) {
    b.release_grab();
    for (Window w : all) b.destroy_window(w);
    b.set_sink(nullptr);
  });
}

bool Desktop::register_class(WindowClass window_class) {
  // A nameless class is refused, and a duplicate name returns false and keeps the class already
  // registered.
  if (window_class.name.empty()) return false;
  Lock lock(mu_);
  auto name = window_class.name;
  return classes_.emplace(name, std::make_shared<const WindowClass>(std::move(window_class)))
      .second;
}

bool Desktop::unregister_class(std::string_view name) {
  Lock lock(mu_);
  auto it = classes_.find(std::string(name));
  if (it == classes_.end()) return false;
  for (auto& [id, rec] : windows_) {
    // A class is in use when any window's record points at the same shared class object.
    if (rec->window_class == it->second) return false;  // still in use
  }
  classes_.erase(it);
  return true;
}

std::shared_ptr<const Icon> Desktop::class_icon(Window window, bool big) const {
  Lock lock(mu_);
  WindowRecord* rec = find(window);
  if (!rec) return nullptr;
  return big ? rec->window_class->icon : rec->window_class->small_icon;
}

std::uint32_t Desktop::class_style(Window window) const {
  Lock lock(mu_);
  WindowRecord* rec = find(window);
  return rec ? rec->window_class->style : 0;
}

WindowRecord* Desktop::find(Window window) const {
  if (!window) return nullptr;
  auto it = windows_.find(window.id);
  if (it == windows_.end()) return nullptr;
  WindowRecord* rec = it->second.get();
  // A window whose thread has ended is as good as gone; reap_dead_threads_windows clears it.
  return rec->queue->ended ? nullptr : rec;
}

std::shared_ptr<ThreadQueue> Desktop::current_queue() {
  // The last queue this thread used, when it belongs to this desktop.
  struct Cache {
    std::uint64_t desktop = 0;
    std::weak_ptr<ThreadQueue> queue;
  };
  thread_local Cache cache;
  // A cache from another desktop, or one whose queue has been freed, falls through to the lookup.
  if (cache.desktop == serial_) {
    if (auto q = cache.queue.lock()) return q;
  }
  std::shared_ptr<ThreadQueue> q;
  {
    Lock lock(mu_);
    auto& slot = queues_[std::this_thread::get_id()];
    // An ended queue under this id was an earlier thread's.
    if (!slot || slot->ended) {
      slot = std::make_shared<ThreadQueue>(std::this_thread::get_id());
      // A weak reference keeps the queue from owning itself through its own callback.
      slot->handle_sent = [this, weak = std::weak_ptr<ThreadQueue>(slot)] {
        if (auto queue = weak.lock()) handle_sent_messages(*queue);
      };
      register_thread_queue(slot);
      // The queues of threads that have ended go as new threads come (the new one stays, and
      // so does the reference to it).
      std::erase_if(queues_, [](const auto& entry) { return entry.second->ended.load(); });
    }
    q = slot;
  }
  // The cache holds only a weak reference, so it never keeps an ended queue alive.
  cache = {serial_, q};
  return q;
}

std::shared_ptr<ThreadQueue> Desktop::queue_of(Window window) const {
  Lock lock(mu_);
  WindowRecord* rec = find(window);
  return rec ? rec->queue : nullptr;
}

void Desktop::reap_dead_threads_windows() {
  std::vector<Window> dead;
  {
    Lock lock(mu_);
    for (auto it = windows_.begin(); it != windows_.end();) {
      if (it->second->queue->ended) {
        Window w = it->second->handle;
        dead.push_back(w);
        std::erase(z_order_, w);
        for (Window* slot : {&active_, &focus_, &capture_, &tracking_, &hover_, &move_size_}) {
          // Every desktop state naming the dead window is cleared, so none keeps a stale handle.
          if (*slot == w) *slot = Window{};
        }
        it = windows_.erase(it);
        NoteWindowEnd();
      } else {
        ++it;
      }
    }
    std::erase_if(queues_, [](const auto& entry) { return entry.second->ended.load(); });
  }
  if (dead.empty()) return;
  // Native windows are destroyed after mu_ is released, in one backend call.
  display([&](DisplayBackend& b) {
    for (Window w : dead) b.destroy_window(w);
  });
}

Size Desktop::screen_size() {
  return display([](DisplayBackend& b) { return b.screen_size(); });
}

bool Desktop::set_clipboard_text(std::string utf8) {
  // The text is moved into the backend call rather than copied.
  return display([&utf8](DisplayBackend& b) { return b.set_clipboard_text(std::move(utf8)); });
}

Rect Desktop::work_area() {
  return display([](DisplayBackend& b) { return b.work_area(); });
}

SystemMetrics Desktop::metrics() {
  return display([](DisplayBackend& b) { return b.metrics(); });
}

std::string Desktop::system_ui_font(UiFont which) {
  // All three fonts come from one metrics call; any other value gives the caption font.
  SystemMetrics m = metrics();
  switch (which) {
    case UiFont::menu:
      return m.menu_font;
    case UiFont::message:
      return m.message_font;
    case UiFont::caption:
    default:
      return m.caption_font;
  }
}

}  // namespace platform::os
