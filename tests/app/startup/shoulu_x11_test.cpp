// Runs the real program on the X display of the test run and looks at it as another X client
// would: where its window is mapped, its title and icon, and what a close request does.
#include "app/startup/x11_program.h"

#include <map>
#include <set>

namespace {

using namespace shoulu_x11_testing;

TEST_F(X11ShouluTest, MapsItsWindowAndEndsAtOnceOnACloseRequest) {
  Program program;
  ASSERT_TRUE(program.started());
  const Window window = FindMappedWindow(program.pid());
  ASSERT_NE(window, None) << "no mapped window of the program";

  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display_, window, &attributes));
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(attributes.width, 383);
  EXPECT_EQ(attributes.height, 343);

  EXPECT_EQ(Utf8Property(window, "_NET_WM_NAME"), "Tarnel软件");

  // _NET_WM_ICON: width, height, then that many pixels, for each icon in turn.
  const auto icon = CardinalProperty(window, "_NET_WM_ICON");
  std::vector<std::pair<unsigned long, unsigned long>> sizes;
  int opaque_pixels_of_big = 0;
  for (std::size_t i = 0; i + 2 <= icon.size();) {
    const unsigned long w = icon[i], h = icon[i + 1];
    sizes.emplace_back(w, h);
    ASSERT_LE(i + 2 + w * h, icon.size()) << "an icon cut short";
    if (w == 48 && h == 48) {
      for (std::size_t p = i + 2; p < i + 2 + w * h; ++p) {
        opaque_pixels_of_big += ((icon[p] >> 24) & 0xFF) == 0xFF;
      }
    }
    i += 2 + w * h;
  }
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::pair{48ul, 48ul}), sizes.end());
  EXPECT_GT(opaque_pixels_of_big, 48 * 48 / 10) << "the big icon has a picture in it";

  // The host draws it, once its opening is over: the list's white body in the middle, the sky
  // beside it.
  unsigned long body = 0;
  for (int i = 0; i < kPolls && (body & 0xFF) <= 0xE0; ++i) {
    body = PresentedColour(window, 191, 171);
    if ((body & 0xFF) <= 0xE0) std::this_thread::sleep_for(kPollInterval);
  }
  EXPECT_GT(body & 0xFF, 0xE0ul);
  const unsigned long sky = PresentedColour(window, 9, 40);
  EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << std::hex << sky;

  SendDeleteWindow(window);
  EXPECT_EQ(program.Wait(), std::optional<int>(0));
}

// Task bars and switchers pick the size they show from _NET_WM_ICON: every usual size is there
// once, each a picture of its own (drawn for its size, not a blank or flat square).
TEST_F(X11ShouluTest, OffersItsIconInEveryUsualSize) {
  Program program;
  ASSERT_TRUE(program.started());
  const Window window = FindMappedWindow(program.pid());
  ASSERT_NE(window, None) << "no mapped window of the program";
  const auto icon = CardinalProperty(window, "_NET_WM_ICON");
  std::map<unsigned long, int> seen;  // side -> entries of that size
  for (std::size_t i = 0; i + 2 <= icon.size();) {
    const unsigned long w = icon[i], h = icon[i + 1];
    ASSERT_EQ(w, h) << "square icons";
    ASSERT_LE(i + 2 + w * h, icon.size()) << "an icon cut short";
    ++seen[w];
    int opaque = 0;
    std::set<unsigned long> colours;
    for (std::size_t p = i + 2; p < i + 2 + w * h; ++p) {
      const unsigned long argb = icon[p] & 0xFFFFFFFFul;
      opaque += (argb >> 24) == 0xFF;
      colours.insert(argb);
    }
    // The tile fills most of the square; a tile, a lens and a gloss give many colours.
    EXPECT_GT(opaque, static_cast<int>(w * h / 2)) << w;
    EXPECT_GT(colours.size(), 8u) << w;
    // Its corners are rounded off: the corner pixel is not the opaque tile.
    EXPECT_LT((icon[i + 2] >> 24) & 0xFF, 0xFFul) << w;
    i += 2 + w * h;
  }
  for (unsigned long side : {16ul, 20ul, 22ul, 24ul, 32ul, 48ul, 64ul, 128ul, 256ul}) {
    EXPECT_EQ(seen[side], 1) << side;
  }
  SendDeleteWindow(window);
  EXPECT_EQ(program.Wait(), std::optional<int>(0));
}

TEST(ShouluWithoutDisplayTest, SaysSoInOneLineAndEndsWithStatusOne) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env_strings.emplace_back(*e);
  }
  std::vector<char*> env;
  for (auto& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(SHOULU_BINARY), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, SHOULU_BINARY, &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(said.find("DISPLAY"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line: " << said;
}

}  // namespace
