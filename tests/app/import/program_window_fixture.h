#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup/globals.h"
#include "app/window/export_action.h"
#include "app/window/import_action.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_init.h"
#include "directui/core/element/element_messages.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/colour.h"
#include "platform/gfx/font_config.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/messages.h"
#include "support/headless_screen.h"
#include "tests/platform/shell/stub_programs.h"

namespace app::testing {

namespace os = platform::os;
namespace gfx = platform::gfx;

inline constexpr os::Point kWindowOrigin{50, 50};
inline constexpr directui::RectF kListRect{12, 30, 359, 257};
inline constexpr directui::RectF kImportRect{12, 292, 80, 40};
inline constexpr directui::RectF kExportRect{291, 292, 80, 40};

// Program text (code page 936) from a literal.
inline std::string Gbk(std::u16string_view text) {
  return directui::WideToAnsi(text);
}

inline os::Point CentreOf(const directui::RectF& r) {
  return {static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2)};
}

// A row of the keyword list: ID, keyword, count, in code page 936.
struct RowTexts {
  std::string id, keyword, count{};
  friend bool operator==(const RowTexts&, const RowTexts&) = default;
};

// Shown as UTF-8, with bytes that are not text escaped.
inline void PrintTo(const RowTexts& row, std::ostream* out) {
  const auto shown = [](const std::string& gbk) {
    std::string text;
    for (char16_t c : directui::AnsiToWide(gbk)) {
      if (c < 0x20) {
        constexpr char kHex[] = "0123456789abcdef";
        text += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      } else {
        text += directui::WideToAnsi(std::u16string(1, c), platform::text::kCodePageUtf8);
      }
    }
    return text;
  };
  *out << "(" << shown(row.id) << ", \"" << shown(row.keyword) << "\", " << shown(row.count) << ")";
}

// Moves a manual clock on whenever a thread waits on it, as real time would pass under a wait,
// so the program's timed pauses end without the test knowing where they are. Each step waits
// until a waiting thread has looked at the time of the step before, so nothing due in between
// (a timer of the test, say) is passed over by a thread the scheduler kept waiting.
class ClockHand {
 public:
  explicit ClockHand(os::ManualClock& clock)
      : thread_([this, &clock] {
          while (!stop_.load()) {
            if (clock.listener_count() > 0 && clock.idle_at() == clock.now()) {
              clock.advance(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~ClockHand() {
    stop_.store(true);
    thread_.join();
  }
  ClockHand(const ClockHand&) = delete;
  ClockHand& operator=(const ClockHand&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The program's main window on a virtual screen with a manual clock: the real global objects,
// the keyword list with its three columns and the import and export buttons bound to their
// handlers, where the program puts them. The desktop's programs are stubs: xdg-user-dir names
// a desktop folder, and each test says what zenity answers.
class ProgramWindowTest : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "ProgramWindowTest";

  ProgramWindowTest() {
    static const bool fonts_loaded =
        gfx::LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf");
    EXPECT_TRUE(fonts_loaded);
    desktop_folder = stubs.folder() / "桌面";
    std::filesystem::create_directory(desktop_folder);
    stubs.Add("xdg-user-dir", {.answer = desktop_folder});

    CreateGlobals();
    directui::InitFramework(desktop);
    ProgramDesktop = &desktop;
    desktop.register_class({.name = kClass, .style = os::CS_DBLCLKS});
    window = desktop.create_window({.class_name = kClass,
                                    .title = u"收录",
                                    .style = os::WS_VISIBLE,
                                    .position = kWindowOrigin,
                                    .size = os::Size{383, 343}});
    MainWindow = window;
    MainHost->Attach(desktop, window, {.background_colour = 0x404040, .caption_flags = 0});
    const std::string font = Gbk(u"微软雅黑");
    EXPECT_NE(KeywordList->Create(MainHost->window, kListRect.x, kListRect.y, kListRect.width,
                                  kListRect.height,
                                  {.style = 0,
                                   .grid_lines = 3,
                                   .single_selection = 0,
                                   .selected_background = 0x320088FF,
                                   .font_face = font}),
              nullptr);
    KeywordList->AddColumn("ID", {.width = 45, .alignment = 1});
    KeywordList->AddColumn(Gbk(u"关键词"), {.width = 180, .alignment = 0});
    KeywordList->AddColumn(Gbk(u"收录量"), {.width = 120, .alignment = 1});
    MakeButton(*ImportButton, kImportRect, u"导入关键词", OnImportClick);
    MakeButton(*ExportButton, kExportRect, u"导出EXCEL", OnExportClick);
    Pump();
  }

  ~ProgramWindowTest() override {
    Pump();
    if (desktop.is_window(window)) desktop.destroy_window(window);
    ReleaseGlobals();
    ProgramDesktop = nullptr;
    MainWindow = {};
  }

  void MakeButton(directui::Button& button, const directui::RectF& r, std::u16string_view text,
                  void (*handler)()) {
    EXPECT_NE(button.Create(MainHost->window, static_cast<int>(r.x), static_cast<int>(r.y),
                            static_cast<int>(r.width), static_cast<int>(r.height), Gbk(text),
                            {.font_name = Gbk(u"微软雅黑")}),
              nullptr);
    button.BindEvent(directui::EXM_CLICK, handler);
  }

  void Pump() { test_support::DispatchQueuedMessages(desktop); }

  // A click as a person makes it (window coordinates), well apart from the one before, so two
  // never pair into a double click. What the click starts runs before this returns, the
  // clock passing under its waits.
  void Click(os::Point p) {
    clock.advance(std::chrono::seconds(1));
    display.move_pointer({kWindowOrigin.x + p.x, kWindowOrigin.y + p.y});
    Pump();
    display.press();
    Pump();
    ClockHand hand(clock);
    display.release();
    Pump();
  }

  // Moves the pointer off the buttons and lets their fades end.
  void PointerAway() {
    display.move_pointer({kWindowOrigin.x + 190, kWindowOrigin.y + 10});
    Pump();
    for (int i = 0; i < 20; ++i) {
      clock.advance(std::chrono::milliseconds(50));
      Pump();
    }
  }

  // Picks `path` in the import dialog and clicks "导入关键词".
  void ImportFile(const std::string& path) {
    stubs.Add("zenity", {.answer = path});
    Click(CentreOf(kImportRect));
  }

  // A keyword file on the desktop holding `bytes`.
  std::string KeywordFile(const std::string& bytes, const std::string& name = "词.txt") {
    const std::string path = desktop_folder + "/" + name;
    platform::shell::testing::WriteFile(path, bytes);
    return path;
  }

  std::vector<RowTexts> Rows() {
    std::vector<RowTexts> rows;
    for (int row = 1; row <= KeywordList->GetRowCount(); ++row) {
      rows.push_back({KeywordList->GetCellText(row, 1), KeywordList->GetCellText(row, 2),
                      KeywordList->GetCellText(row, 3)});
    }
    return rows;
  }

  // A cell of the keyword list in window coordinates, while its row is in view.
  directui::RectF CellArea(int row, int column) {
    const directui::RectF r = KeywordList->GetRowRect(row);
    float x = KeywordList->bounds.x + KeywordList->body.x;
    for (int c = 1; c < column; ++c) x += static_cast<float>(KeywordList->GetColumnWidth(c));
    return {x, KeywordList->bounds.y + KeywordList->body.y + r.y,
            static_cast<float>(KeywordList->GetColumnWidth(column)), r.height};
  }

  // Straight ARGB of what the window shows (window coordinates).
  gfx::Argb Shown(os::Point p) const {
    return gfx::Unpremultiply(display.window_pixels(window).at(p.x, p.y));
  }

  // Dark pixels in an area of the window: text drawn on the list's light ground.
  int DarkPixels(const directui::RectF& area, int below = 160) const {
    const os::headless::Image pixels = display.window_pixels(window);
    int count = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y) {
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
        if (static_cast<int>((gfx::Unpremultiply(pixels.at(x, y)) >> 16) & 0xFF) < below) {
          ++count;
        }
      }
    }
    return count;
  }

  // Writes what the window shows as a PNG into SHOULU_APP_PNG_DIR, when it is set.
  void SaveShown(const std::string& name) const {
    test_support::WritePngInto("SHOULU_APP_PNG_DIR", display.window_pixels(window), name);
  }

  platform::shell::testing::StubPrograms stubs;
  std::string desktop_folder;
  os::headless::HeadlessDisplay display;
  os::ManualClock clock;
  os::Desktop desktop{display, clock};
  os::Window window{};
};

}  // namespace app::testing
