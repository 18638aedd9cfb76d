/*
 * These tests start real system programs through ChildProcess::Start and then check what comes
 * back: collected output, exit status, how arguments are passed, merged error output, reaping
 * after terminate, ending a whole process group, which descriptors a child inherits, and a program
 * that cannot start. CarelessDescriptors keeps a socket and a pipe open without close-on-exec, so
 * the inheritance test has something that could leak. Straggler tracks a background descendant
 * through the pid file it writes and kills it when the test ends. FinishesInTime limits a blocking
 * call by running it on its own thread with a watchdog that can unstick it.
 */
#include "platform/shell/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <future>

#include "platform/shell/child_wait.h"
#include "platform/shell/program_search.h"
#include "tests/platform/shell/stub_programs.h"

namespace platform::shell {
namespace {

using namespace std::chrono_literals;

// A socket and a pipe opened without close-on-exec, as a library might leave them.
class CarelessDescriptors {
 public:
  CarelessDescriptors() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // When pipe fails, both ends are set to -1, so ok() reports false and the destructor skips
    // them.
    if (::pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
  }
  ~CarelessDescriptors() {
    // Only descriptors that were actually opened are closed; -1 entries are skipped.
    for (int fd : {socket_, pipe_[0], pipe_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  CarelessDescriptors(const CarelessDescriptors&) = delete;
  CarelessDescriptors& operator=(const CarelessDescriptors&) = delete;
  bool ok() const { return socket_ >= 0 && pipe_[0] >= 0; }

 private:
  int socket_ = -1;
  int pipe_[2] = {-1, -1};
};

// Whether a process has ended (gone, or a zombie waiting for its new parent).
bool ProcessEnded(pid_t pid) {
  // A missing stat file means the process is gone. The state letter sits two characters after the
  // last ')', because the command name in parentheses may itself contain ')'. For example, in "123
  // (sleep) Z 1 ..." the 'Z' comes right after ") ".
  const std::optional<std::string> stat =
      testing::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  const std::size_t close = stat->rfind(')');
  // A stat line with no ')' is also treated as ended.
  return close == std::string::npos || stat->substr(close + 2, 1) == "Z";
}

// Polls every 5 ms for up to 20 s and returns false if the process still runs after that.
bool AwaitProcessEnd(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!ProcessEnded(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A process a test started in the background, killed when the test ends whatever happened.
class Straggler {
 public:
  explicit Straggler(std::string pid_file) : pid_file_(std::move(pid_file)) {}
  ~Straggler() {
    // This runs even when an assertion returned early, so a 600-second sleep never outlives its
    // test.
    if (std::optional<pid_t> pid = Pid()) ::kill(*pid, SIGKILL);
  }
  Straggler(const Straggler&) = delete;
  Straggler& operator=(const Straggler&) = delete;
  std::optional<pid_t> Pid() const {
    const std::optional<std::string> text = testing::ReadFile(pid_file_);
    // The shell creates the file before it writes the pid, so an empty read means no pid yet.
    if (!text || text->empty()) return std::nullopt;
    // stoi reads the leading digits and ignores the trailing line feed from echo.
    return std::stoi(*text);
  }
  // Ends it now, so that whatever waits for it can go on.
  void Kill() {
    if (std::optional<pid_t> pid = Pid()) ::kill(*pid, SIGKILL);
  }

 private:
  std::string pid_file_;
};

// Runs `step` for at most 20 seconds; false when it was still running then, after `unstick` has
// been called to let it finish.
template <typename Step, typename Unstick>
bool FinishesInTime(Step step, Unstick unstick) {
  // The step runs on its own thread so that this thread can give up after 20 s.
  std::future<void> done = std::async(std::launch::async, step);
  if (done.wait_for(20s) == std::future_status::ready) return true;
  unstick();
  // After unstick(), this waits for the step to finish so it never outlives the references it
  // captured.
  done.wait();
  return false;
}

TEST(ChildProcessTest, OutputLargerThanAPipeIsCollectedWhole) {
  const std::optional<std::string> head = FindProgram("head");
  ASSERT_TRUE(head.has_value());
  // A million bytes is more than a pipe holds. The parent must drain the output while head runs,
  // or head blocks on write and never ends.
  auto child = ChildProcess::Start(*head, {"-c", "1000000", "/dev/zero"});
  ASSERT_NE(child, nullptr);

  ASSERT_TRUE(BlockingWait()(child->ended()));
  EXPECT_EQ(child->exit_status(), 0);
  EXPECT_EQ(child->output(), std::string(1000000, '\0'));
}

TEST(ChildProcessTest, AnArgumentIsNeverReadByAShell) {
  const std::optional<std::string> echo = FindProgram("echo");
  ASSERT_TRUE(echo.has_value());
  // Every shell metacharacter here would change the text if a shell parsed the argument; echo gets
  // it back verbatim only when none does.
  const std::string text = "a; b $(id) `id` | c > d '\"";
  auto child = ChildProcess::Start(*echo, {text});
  ASSERT_NE(child, nullptr);

  child->wait();
  EXPECT_EQ(child->output(), text + "\n");
}

TEST(ChildProcessTest, ErrorsAreCollectedWithTheOutputOnlyWhenAskedFor) {
  const std::optional<std::string> sh = FindProgram("sh");
  ASSERT_TRUE(sh.has_value());
  // The error line is written between two output lines and the exit status is 4. With
  // errors_to_output, it must appear in that same order within the output.
  const std::vector<std::string> speaks = {"-c", "echo out; echo err >&2; echo out2; exit 4"};
  auto collected = ChildProcess::Start(*sh, speaks, {.errors_to_output = true});
  ASSERT_NE(collected, nullptr);
  collected->wait();
  EXPECT_EQ(collected->exit_status(), 4);
  EXPECT_EQ(collected->output(), "out\nerr\nout2\n");

  auto quiet = ChildProcess::Start(*sh, speaks);
  ASSERT_NE(quiet, nullptr);
  quiet->wait();
  // Without the option, the error line is absent from the collected output.
  EXPECT_EQ(quiet->output(), "out\nout2\n");
}

TEST(ChildProcessTest, EndingARunningChildReapsIt) {
  const std::optional<std::string> sleep = FindProgram("sleep");
  ASSERT_TRUE(sleep.has_value());
  auto child = ChildProcess::Start(*sleep, {"600"});
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->has_ended());

  // terminate returns only after the child is reaped, so has_ended is true with no further wait,
  // and a signalled end has no exit status.
  child->terminate();
  EXPECT_TRUE(child->has_ended());
  EXPECT_TRUE(child->ended().is_signalled());
  EXPECT_EQ(child->exit_status(), std::nullopt);
}

TEST(ChildProcessTest, TheEndIsTheChildsEvenWhileAProgramItStartedHoldsItsOutput) {
  testing::TempFolder folder;
  const std::string pid_file = folder / "descendant";
  Straggler descendant(pid_file);
  // The backgrounded sleep inherits the output pipe and keeps it open after sh exits. The wait
  // must end with sh, not when the pipe closes.
  auto child = ChildProcess::Start(
      "/bin/sh", {"-c", "/bin/sleep 600 & echo $! > '" + pid_file + "'; echo answer"});
  ASSERT_NE(child, nullptr);

  // If the wait hangs, killing the descendant closes the pipe so the test can go on and report the
  // failure.
  ASSERT_TRUE(FinishesInTime([&] { child->wait(); }, [&] { descendant.Kill(); }))
      << "the wait lasted as long as the descendant";
  EXPECT_EQ(child->exit_status(), 0);
  EXPECT_EQ(child->output(), "answer\n");
  ASSERT_TRUE(descendant.Pid().has_value());
  // The descendant still running shows that waiting for the child killed nothing else.
  EXPECT_FALSE(ProcessEnded(*descendant.Pid())) << "a child that answered ends nothing else";
}

TEST(ChildProcessTest, EndingAChildEndsItsWholeProcessGroup) {
  testing::TempFolder folder;
  const std::string pid_file = folder / "descendant";
  Straggler descendant(pid_file);
  // The descendant shrugs off the polite request; only the end of the group takes it.
  auto child = ChildProcess::Start(
      "/bin/sh", {"-c", "(trap '' TERM; exec /bin/sleep 600) & echo $! > '" + pid_file +
                            ".part'; /bin/mv '" + pid_file + ".part' '" + pid_file + "'; wait"});
  ASSERT_NE(child, nullptr);
  // The shell writes the pid to a .part file and renames it, so the file appears here only once it
  // holds the whole pid. exec keeps that pid for the sleep that ignores TERM.
  ASSERT_TRUE(testing::AwaitFile(pid_file));

  // If terminate hangs on the descendant, killing it lets the step return.
  ASSERT_TRUE(FinishesInTime([&] { child->terminate(); }, [&] { descendant.Kill(); }));
  EXPECT_TRUE(child->has_ended());
  // The orphaned descendant is reparented, so it counts as ended as a zombie too.
  EXPECT_TRUE(AwaitProcessEnd(*descendant.Pid())) << "the dialog's helper outlived it";
}

TEST(ChildProcessTest, OnlyTheStandardStreamsAreHandedDown) {
  CarelessDescriptors careless;
  ASSERT_TRUE(careless.ok());
  const std::optional<std::string> ls = FindProgram("ls");
  ASSERT_TRUE(ls.has_value());

  // ls lists its own descriptors through /proc/self/fd.
  auto child = ChildProcess::Start(*ls, {"-l", "/proc/self/fd/"});
  ASSERT_NE(child, nullptr);
  child->wait();

  // This confirms the listing is the child's own, with descriptor 1 on the output pipe, before it
  // is parsed.
  ASSERT_THAT(child->output(), ::testing::HasSubstr(" 1 -> pipe:"));
  // InheritedChannels reports any socket or pipe above descriptor 2, which here could only be the
  // careless ones.
  EXPECT_THAT(testing::InheritedChannels(child->output()), ::testing::IsEmpty()) << child->output();
}

TEST(ChildProcessTest, AProgramThatCannotRunIsNoChild) {
  // A program that cannot be executed gives nullptr rather than a child.
  EXPECT_EQ(ChildProcess::Start("/nonexistent/program", {}), nullptr);
}

}  // namespace
}  // namespace platform::shell
