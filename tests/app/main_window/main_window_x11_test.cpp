// The real program on the X display of the test run: what its window shows, region by region,
// and the window menu under a real pointer. XTest moves the pointer and clicks.
#include "app/startup/x11_program.h"

// After the fixture, which brings Xlib in.
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace shoulu_x11_testing;

constexpr int kLeft = 50;
constexpr int kTop = 50;
constexpr int kWidth = 383;
constexpr int kHeight = 343;

struct Box {
  const char* name;
  int x, y, width, height;
};

// The pixels of the whole window, as another client reads them.
class WindowPicture {
 public:
  WindowPicture(Display* display, Window window)
      : image_(XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap)) {}
  ~WindowPicture() {
    if (image_ != nullptr) XDestroyImage(image_);
  }
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;
  bool valid() const { return image_ != nullptr; }

  // 0 to 255.
  int Luminance(int x, int y) const {
    const unsigned long p = XGetPixel(image_, x, y);
    const int r = static_cast<int>((p >> 16) & 0xFF);
    const int g = static_cast<int>((p >> 8) & 0xFF);
    const int b = static_cast<int>(p & 0xFF);
    return (r * 299 + g * 587 + b * 114) / 1000;
  }
  // Pixels of the box darker than text on this window's light faces ever is not.
  int DarkPixels(const Box& box) const {
    int n = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
      for (int x = box.x; x < box.x + box.width; ++x) n += Luminance(x, y) < 110 ? 1 : 0;
    }
    return n;
  }
  // Pixels that stand out from the box's average brightness: drawn marks of any colour.
  int MarkedPixels(const Box& box) const {
    long sum = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
      for (int x = box.x; x < box.x + box.width; ++x) sum += Luminance(x, y);
    }
    const long mean = sum / (box.width * box.height);
    int n = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
      for (int x = box.x; x < box.x + box.width; ++x) n += std::abs(Luminance(x, y) - mean) > 60;
    }
    return n;
  }

 private:
  XImage* image_;
};

// Where the captions and marks are, in the window.
const Box kTitle{"title", 34, 9, 120, 18};
const Box kHeaderId{"header ID", 14, 32, 28, 16};
const Box kHeaderKeyword{"header 关键词", 58, 32, 60, 16};
const Box kHeaderCount{"header 收录量", 270, 32, 60, 16};
const Box kButtons[] = {{"导入关键词", 18, 302, 68, 20},
                        {"开始查询", 111, 302, 68, 20},
                        {"停止查询", 204, 302, 68, 20},
                        {"导出EXCEL", 297, 302, 68, 20}};
// The caption buttons: settings, minimise, close (close is the wider one, at the right).
const Box kCaptionButtons[] = {
    {"settings", 284, 8, 24, 18}, {"minimise", 312, 8, 24, 18}, {"close", 340, 8, 34, 18}};
// Nothing is drawn here: the empty list's body, and the sky between the title and settings.
const Box kEmptyBody{"list body", 40, 80, 300, 150};
const Box kBareSky{"sky", 200, 8, 70, 18};

// The centre of the settings button on the screen.
constexpr int kSettingsX = kLeft + 282 + 14;
constexpr int kSettingsY = kTop + 7 + 9;
// The centre of "导出EXCEL" on the screen.
constexpr int kExportX = kLeft + 291 + 40;
constexpr int kExportY = kTop + 292 + 20;

bool AwaitFile(const std::string& path) {
  for (int i = 0; i < kPolls; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether a process has ended: gone, or a zombie its new parent has not collected.
bool ProcessEnded(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

bool AwaitProcessEnd(pid_t pid) {
  for (int i = 0; i < kPolls; ++i) {
    if (ProcessEnded(pid)) return true;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

class X11MainWindowTest : public X11ShouluTest {
 protected:
  void SetUp() override {
    X11ShouluTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
      GTEST_SKIP() << "no XTEST on this server";
    }
    // A stand-in opener, so no menu item of the program ever starts a browser.
    std::filesystem::create_directories(bin_);
    std::ofstream(bin_ + "/xdg-open") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin_ + "/xdg-open", std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(bin_, ignored);
    X11ShouluTest::TearDown();
  }

  // Waits until the window shows its buttons: the elements come after the opening wipe.
  bool AwaitLayout(Window window) {
    for (int i = 0; i < kPolls; ++i) {
      WindowPicture picture(display_, window);
      // The list's light body first (a window not drawn yet reads black), then the captions.
      bool all = picture.valid() && picture.Luminance(191, 150) > 200;
      for (const Box& b : kButtons) all = all && picture.DarkPixels(b) > 20;
      if (all) return true;
      std::this_thread::sleep_for(kPollInterval);
    }
    return false;
  }

  // A stand-in for one of the desktop's programs, in the folder first on the program's PATH.
  void AddStub(const std::string& name, const std::string& script) {
    std::ofstream(bin_ + "/" + name) << "#!/bin/sh\n" << script;
    std::filesystem::permissions(bin_ + "/" + name, std::filesystem::perms::owner_all);
  }

  // Which of two of the program's windows the X server shows above the other.
  bool StackedAbove(Window upper, Window lower) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      return false;
    }
    std::vector<Window> order(children, children + count);  // bottom first
    if (children != nullptr) XFree(children);
    const auto upper_at = std::find(order.begin(), order.end(), upper);
    const auto lower_at = std::find(order.begin(), order.end(), lower);
    return upper_at != order.end() && lower_at != order.end() && upper_at > lower_at;
  }

  unsigned long PixelOf(Window w, int x, int y) {
    unsigned long pixel = 0;
    if (XImage* image = XGetImage(display_, w, x, y, 1, 1, AllPlanes, ZPixmap)) {
      pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
      XDestroyImage(image);
    }
    return pixel;
  }

  void ClickAt(int x, int y) {
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
    std::this_thread::sleep_for(kPollInterval);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XSync(display_, False);
  }

  // A viewable window of the program other than `main`: the menu. None while there is none.
  Window AwaitOtherWindow(pid_t pid, Window main) {
    for (int i = 0; i < kPolls; ++i) {
      Window root = None, parent = None;
      Window* children = nullptr;
      unsigned count = 0;
      Window found = None;
      if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
        for (unsigned c = 0; c < count && found == None; ++c) {
          if (children[c] == main) continue;
          const auto owner = CardinalProperty(children[c], "_NET_WM_PID");
          XWindowAttributes a;
          if (owner.size() == 1 && owner[0] == static_cast<unsigned long>(pid) &&
              XGetWindowAttributes(display_, children[c], &a) && a.map_state == IsViewable &&
              a.override_redirect) {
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

  bool HasState(Window w, const char* state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, w, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == atom(state);
      XFree(data);
    }
    return found;
  }

  bool AwaitState(Window w, const char* state, bool on) {
    for (int i = 0; i < kPolls; ++i) {
      if (HasState(w, state) == on) return true;
      std::this_thread::sleep_for(kPollInterval);
    }
    return false;
  }

  std::string bin_ =
      std::filesystem::temp_directory_path().string() + "/shoulu-x11-" + std::to_string(getpid());
};

TEST_F(X11MainWindowTest, TheTitleTheListsHeaderTheButtonsAndTheCaptionButtonsAreDrawnInPlace) {
  Program program(bin_);
  ASSERT_TRUE(program.started());
  const Window window = FindMappedWindow(program.pid());
  ASSERT_NE(window, None) << "no mapped window of the program";
  ASSERT_TRUE(AwaitLayout(window)) << "the buttons never showed their captions";

  WindowPicture picture(display_, window);
  ASSERT_TRUE(picture.valid());
  for (const Box& b : {kTitle, kHeaderId, kHeaderKeyword, kHeaderCount}) {
    EXPECT_GT(picture.DarkPixels(b), 15) << b.name;
  }
  for (const Box& b : kButtons) EXPECT_GT(picture.DarkPixels(b), 20) << b.name;
  for (const Box& b : kCaptionButtons) EXPECT_GT(picture.MarkedPixels(b), 10) << b.name;
  EXPECT_EQ(picture.DarkPixels(kEmptyBody), 0);
  EXPECT_EQ(picture.MarkedPixels(kEmptyBody), 0);
  EXPECT_EQ(picture.MarkedPixels(kBareSky), 0);
  EXPECT_EQ(picture.DarkPixels(kBareSky), 0);
}

TEST_F(X11MainWindowTest, SettingsShowsTheMenuAtThePointerAndItsFirstItemKeepsTheWindowOnTop) {
  Program program(bin_);
  ASSERT_TRUE(program.started());
  const Window window = FindMappedWindow(program.pid());
  ASSERT_NE(window, None) << "no mapped window of the program";
  ASSERT_TRUE(AwaitLayout(window));
  EXPECT_FALSE(HasState(window, "_NET_WM_STATE_ABOVE"));

  ClickAt(kSettingsX, kSettingsY);
  const Window menu = AwaitOtherWindow(program.pid(), window);
  ASSERT_NE(menu, None) << "no menu window showed";
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(display_, menu, &a));
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(display_, menu, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, kSettingsX);
  EXPECT_EQ(y, kSettingsY);
  // Six items of 22 and five separators of 3, 8 above and below.
  EXPECT_EQ(a.height, 16 + 6 * 22 + 5 * 3);

  // "窗口置顶", the first item.
  ClickAt(x + a.width / 2, y + 8 + 11);
  EXPECT_TRUE(AwaitState(window, "_NET_WM_STATE_ABOVE", true));
}

TEST_F(X11MainWindowTest, WithTheWindowKeptOnTopTheMenuStillOpensAboveIt) {
  Program program(bin_);
  ASSERT_TRUE(program.started());
  const Window window = FindMappedWindow(program.pid());
  ASSERT_NE(window, None) << "no mapped window of the program";
  ASSERT_TRUE(AwaitLayout(window));

  ClickAt(kSettingsX, kSettingsY);
  const Window menu = AwaitOtherWindow(program.pid(), window);
  ASSERT_NE(menu, None) << "no menu window showed";
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(display_, menu, &a));
  ClickAt(kSettingsX + a.width / 2, kSettingsY + 8 + 11);  // "窗口置顶"
  ASSERT_TRUE(AwaitState(window, "_NET_WM_STATE_ABOVE", true));
  // The chosen item closes the menu, whose window may be gone by the time it is asked about.
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  for (int i = 0;
       i < kPolls && XGetWindowAttributes(display_, menu, &a) && a.map_state == IsViewable; ++i) {
    std::this_thread::sleep_for(kPollInterval);
  }
  XSync(display_, False);
  XSetErrorHandler(previous);

  ClickAt(kSettingsX, kSettingsY);
  const Window reopened = AwaitOtherWindow(program.pid(), window);
  ASSERT_NE(reopened, None) << "the menu did not open again";
  EXPECT_TRUE(StackedAbove(reopened, window)) << "the menu opened beneath the topmost window";
  // What the screen shows where the menu covers the window is the menu's own picture.
  const int x = 12, y = 8 + 22 + 3 + 11;  // inside "联系QQ"
  unsigned long own = 0;
  for (int i = 0; i < kPolls && own == 0; ++i) {
    own = PixelOf(reopened, x, y);
    if (own == 0) std::this_thread::sleep_for(kPollInterval);
  }
  EXPECT_EQ(PixelOf(DefaultRootWindow(display_), kSettingsX + x, kSettingsY + y), own);
}

TEST_F(X11MainWindowTest, ADialogIsAnsweredWhenTheProgramStartsWithChildEndsIgnored) {
  const std::string target = bin_ + "/saved.csv";
  AddStub("zenity", "printf '%s\\n' '" + target + "'\n");
  Program program(ProgramOptions{.path_first = bin_, .child_end_ignored = true});
  ASSERT_TRUE(program.started());
  const Window window = FindMappedWindow(program.pid());
  ASSERT_NE(window, None) << "no mapped window of the program";
  ASSERT_TRUE(AwaitLayout(window));

  ClickAt(kExportX, kExportY);
  EXPECT_TRUE(AwaitFile(target)) << "the save dialog's answer counted as a cancel";
}

TEST_F(X11MainWindowTest, ClosingWithTheSaveDialogOpenDismissesItAndSaysNothingWasExported) {
  const std::string started = bin_ + "/dialog";
  const std::string errors = bin_ + "/errors";
  // The dialog waits for its user, with a helper of its own.
  AddStub("zenity", "/bin/sleep 600 &\necho $$ $! > '" + started + ".part'\n/bin/mv '" + started +
                        ".part' '" + started + "'\nwait\n");
  Program program(ProgramOptions{.path_first = bin_, .errors_to = errors});
  ASSERT_TRUE(program.started());
  const Window window = FindMappedWindow(program.pid());
  ASSERT_NE(window, None) << "no mapped window of the program";
  ASSERT_TRUE(AwaitLayout(window));

  ClickAt(kExportX, kExportY);
  ASSERT_TRUE(AwaitFile(started)) << "the save dialog never started";
  pid_t dialog = 0, helper = 0;
  std::istringstream(ReadText(started)) >> dialog >> helper;
  ASSERT_GT(dialog, 0);
  ASSERT_GT(helper, 0);

  SendDeleteWindow(window);
  const std::optional<int> status = program.Wait();
  const bool dialog_ended = AwaitProcessEnd(dialog);
  const bool helper_ended = AwaitProcessEnd(helper);
  if (!dialog_ended) kill(dialog, SIGKILL);
  if (!helper_ended) kill(helper, SIGKILL);
  EXPECT_EQ(status, std::optional<int>(0));
  EXPECT_TRUE(dialog_ended) << "the dialog stayed on screen";
  EXPECT_TRUE(helper_ended) << "the dialog's helper outlived the program";
  EXPECT_NE(ReadText(errors).find("nothing was exported"), std::string::npos) << ReadText(errors);
}

}  // namespace
