#pragma once

// The real program on the X display of the test run, looked at as another X client would.
// GoogleTest first: Xlib defines None and other short names as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace shoulu_x11_testing {

// Waits for what the program does, polling; never asserts how long it took. The bound only
// keeps a broken program from hanging the run.
constexpr int kPolls = 400;
constexpr auto kPollInterval = std::chrono::milliseconds(25);

// How the program is started.
struct ProgramOptions {
  // A folder put first on the program's PATH, so stand-ins there take the place of the
  // desktop's programs.
  std::string path_first{};
  // A file that receives the program's standard error; empty leaves it the test's.
  std::string errors_to{};
  // Starts the program with SIGCHLD ignored, as a careless parent might leave it.
  bool child_end_ignored = false;
};

// The program started with the test's environment. Its state folder is a fresh one of its own,
// so it finds no run journal of another.
class Program {
 public:
  explicit Program(const std::string& path_first = {})
      : Program(ProgramOptions{.path_first = path_first}) {}
  explicit Program(const ProgramOptions& options) {
    std::string state = (std::filesystem::temp_directory_path() / "shoulu-state-XXXXXX").string();
    if (::mkdtemp(state.data()) != nullptr) state_ = state;
    std::vector<std::string> strings;
    if (!state_.empty()) strings.push_back("XDG_STATE_HOME=" + state_);
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry(*e);
      if (entry.rfind("XDG_STATE_HOME=", 0) == 0) continue;
      if (!options.path_first.empty() && entry.rfind("PATH=", 0) == 0) {
        entry = "PATH=" + options.path_first + ":" + entry.substr(5);
      }
      strings.push_back(std::move(entry));
    }
    std::vector<char*> env;
    for (std::string& entry : strings) env.push_back(entry.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(SHOULU_BINARY), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.errors_to.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errors_to.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // An ignored disposition is inherited across exec; the test's own is put back at once, so
    // it still sees the program's end.
    struct sigaction saved {};
    if (options.child_end_ignored) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGCHLD, &ignore, &saved);
    }
    started_ = posix_spawn(&pid_, SHOULU_BINARY, &actions, nullptr, argv, env.data()) == 0;
    if (options.child_end_ignored) sigaction(SIGCHLD, &saved, nullptr);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (started_ && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!state_.empty()) std::filesystem::remove_all(state_, ignored);
  }
  bool started() const { return started_; }
  pid_t pid() const { return pid_; }

  // The exit status once the program has ended; none while it still runs.
  std::optional<int> Wait() {
    for (int i = 0; i < kPolls && !status_; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(kPollInterval);
      }
    }
    return status_;
  }

 private:
  std::string state_;
  pid_t pid_ = 0;
  bool started_ = false;
  std::optional<int> status_;
};

class X11ShouluTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0) GTEST_SKIP() << "DISPLAY is not set";
    // A server that resets once its last client has gone refuses connections for a moment.
    for (int i = 0; i < kPolls && display_ == nullptr; ++i) {
      display_ = XOpenDisplay(nullptr);
      if (display_ == nullptr) std::this_thread::sleep_for(kPollInterval);
    }
    ASSERT_NE(display_, nullptr) << "cannot open display " << name;
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  std::vector<unsigned long> CardinalProperty(Window w, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display_, w, atom(name), 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
      if (format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
      }
      XFree(data);
    }
    return values;
  }

  std::string Utf8Property(Window w, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, w, atom(name), 0, 1024, False, atom("UTF8_STRING"), &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
      if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return text;
  }

  // The program's mapped top-level window: found by the process id it carries.
  Window FindMappedWindow(pid_t pid) {
    for (int i = 0; i < kPolls; ++i) {
      Window root_return = None, parent = None;
      Window* children = nullptr;
      unsigned count = 0;
      Window found = None;
      if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                     &count)) {
        for (unsigned c = 0; c < count && found == None; ++c) {
          const auto owner = CardinalProperty(children[c], "_NET_WM_PID");
          XWindowAttributes attributes;
          if (owner.size() == 1 && owner[0] == static_cast<unsigned long>(pid) &&
              XGetWindowAttributes(display_, children[c], &attributes) &&
              attributes.map_state == IsViewable) {
            found = children[c];
          }
        }
        if (children != nullptr) XFree(children);
      }
      if (found != None) return found;
      std::this_thread::sleep_for(kPollInterval);
    }
    return None;
  }

  // The colour (0xRRGGBB) shown at a point of the window, once it is no longer black.
  unsigned long PresentedColour(Window w, int x, int y) {
    unsigned long colour = 0;
    for (int i = 0; i < kPolls && colour == 0; ++i) {
      if (XImage* image = XGetImage(display_, w, x, y, 1, 1, AllPlanes, ZPixmap)) {
        colour = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
      }
      if (colour == 0) std::this_thread::sleep_for(kPollInterval);
    }
    return colour;
  }

  void SendDeleteWindow(Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &event);
    XFlush(display_);
  }

  Display* display_ = nullptr;
};

}  // namespace shoulu_x11_testing
