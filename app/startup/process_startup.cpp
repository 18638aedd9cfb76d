#include "app/startup/process_startup.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "app/journal/journal.h"
#include "app/startup/cpu_features.h"
#include "app/startup/globals.h"
#include "app/window/main_window.h"
#include "app/window/run_journal.h"
#include "directui/controls/caption_controls.h"
#include "directui/core/base/framework_init.h"
#include "platform/gfx/font_config.h"
#include "platform/net/internet_session.h"
#include "platform/os/choice/display_choice.h"
#include "platform/os/clock.h"
#include "resources/pictures.h"

namespace app {

void ResetSignalDispositions() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &action, nullptr);  // also drops SA_NOCLDWAIT
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  pthread_sigmask(SIG_UNBLOCK, &child, nullptr);
}

platform::os::Window StartProgram(platform::os::Desktop& desktop, const StartOptions& options) {
  ProgramDesktop = &desktop;
  CreateGlobals();
  std::atexit(ReleaseGlobals);
  directui::InitFramework(desktop);
  directui::RegisterCaptionControls();
  DetectCpuFeatures();
  const platform::os::Window window = CreateMainWindow(desktop);
  if (window && options.journal) OpenRunJournal(*options.journal);
  return window;
}

int RunMessageLoop(platform::os::Desktop& desktop) {
  platform::os::Message message;
  while (desktop.get_message(message)) {
    desktop.translate_message(message);
    desktop.dispatch_message(message);
  }
  return static_cast<int>(message.wparam);
}

int RunProgram() {
  ResetSignalDispositions();
  // Made before anything that is released at exit: a run's workers fetch on their own threads
  // and are only joined when the globals go, so the transfer library must outlive them.
  platform::net::PrepareInternetSessions();
  // Read while the window comes up, not when a run's first row waits for its page.
  platform::net::PrepareTrustedAuthorities();
  const char* setting = std::getenv("SHOULU_BACKEND");
  platform::os::DisplayChoice display = platform::os::OpenDisplayBackend(
      setting != nullptr ? std::optional<std::string_view>(setting) : std::nullopt);
  for (std::string_view rest = display.warning; !rest.empty();) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    std::fprintf(stderr, "shoulu: %.*s\n", static_cast<int>(line.size()), line.data());
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
  }
  if (!display.backend) {
    std::fprintf(stderr, "shoulu: %s\n", display.error.c_str());
    return 1;
  }
  // The window system outlives main's return: the exit routine still finds it there.
  static const std::unique_ptr<platform::os::DisplayBackend> backend = std::move(display.backend);
  static platform::os::SteadyClock clock;
  static platform::os::Desktop desktop(*backend, clock);
  // The program asks for "宋体", "微软雅黑" and "Tahoma"; its own map gives them Debian's faces.
  const std::span<const std::uint8_t> font_map = resources::FontMap();
  platform::gfx::LoadFontConfigText(
      {reinterpret_cast<const char*>(font_map.data()), font_map.size()});
  if (!StartProgram(desktop, {.journal = Journal::DefaultPath()})) {
    std::fprintf(stderr, "shoulu: the main window could not be created\n");
    return 1;
  }
  return RunMessageLoop(desktop);
}

}  // namespace app
