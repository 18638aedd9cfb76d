// The keyword list with a very long import: filling a million rows against filling plain
// vectors with the same texts (and the memory the filled list holds), one wheel notch against
// composing the whole frame at a thousand and at a million rows, and the worker's write-and-
// follow pair against one bare send from another thread, with the shares of the host's
// composition and the scroll bar in that pair. Each figure is a ratio (x_baseline) to its
// baseline, measured in the same run.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/thread_time.h"
#include "directui/controls/list_view.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_init.h"
#include "directui/core/element/compose.h"
#include "directui/core/element/element_delivery.h"
#include "directui/core/element/window_thread_call.h"
#include "directui/core/host/host.h"
#include "platform/gfx/font_config.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/messages.h"
#include "platform/os/scaled_display.h"
#include "platform/os/window_styles.h"

namespace directui::bench {
namespace {

namespace os = platform::os;

constexpr int kMillion = 1'000'000;
constexpr std::chrono::milliseconds kFrameInterval{16};

// The three texts of a row, made the same way for the list and for the baseline: the number,
// a keyword longer than a short string holds in place, and a count.
class RowTexts {
 public:
  RowTexts() : keyword_prefix_(WideToAnsi(u"苹果手机价格")) {}
  void Make(int row) {
    id_ = std::to_string(row);
    keyword_ = keyword_prefix_;
    keyword_ += id_;
    count_ = std::to_string(row % 9973 * 1237);
  }
  const std::string& id() const { return id_; }
  const std::string& keyword() const { return keyword_; }
  const std::string& count() const { return count_; }

 private:
  std::string keyword_prefix_;
  std::string id_, keyword_, count_;
};

// The main window with the keyword list, on a virtual screen.
struct Screen {
  explicit Screen(double scale = 1.0) : scaled(display, scale) {
    platform::gfx::LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf");
    InitFramework(desktop);
    desktop.register_class({.name = "ListBench"});
    window = desktop.create_window({.class_name = "ListBench",
                                    .style = os::WS_VISIBLE,
                                    .position = os::Point{0, 0},
                                    .size = os::Size{383, 343}});
    host.Attach(desktop, window, {.background_colour = 0xFFFFFF, .caption_flags = 0});
    list.Create(host.window, 12, 30, 359, 257,
                {.style = 0,
                 .grid_lines = 3,
                 .single_selection = 0,
                 .selected_background = 0x320088FF,
                 .font_face = WideToAnsi(u"微软雅黑")});
    list.AddColumn("ID", {.width = 45, .alignment = 1});
    list.AddColumn(WideToAnsi(u"关键词"), {.width = 180});
    list.AddColumn(WideToAnsi(u"收录量"), {.width = 120, .alignment = 1});
    Pump();
  }
  ~Screen() { desktop.destroy_window(window); }

  void Pump() {
    os::Message message;
    while (desktop.peek_message(message, {}, 0, 0, os::PM_REMOVE)) {
      desktop.dispatch_message(message);
    }
  }

  // The import: a new row, then its texts.
  void Fill(int rows) {
    RowTexts texts;
    for (int i = 1; i <= rows; ++i) {
      texts.Make(i);
      const int row = list.InsertRow();
      list.SetCellText(row, 1, texts.id());
      list.SetCellText(row, 2, texts.keyword());
      list.SetCellText(row, 3, texts.count());
    }
    Pump();
  }

  // A screen that shows sixty pictures a second, as a real one does.
  static os::headless::HeadlessOptions Paced() {
    os::headless::HeadlessOptions options;
    options.frame_interval = kFrameInterval;
    return options;
  }
  os::headless::HeadlessDisplay display{Paced()};
  os::ScaledDisplay scaled;
  os::ManualClock clock;
  os::Desktop desktop{scaled, clock};
  Host host;
  os::Window window;
  ListView list;
};

// Heap bytes in use.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The process's resident high-water mark in bytes, after the mark is set back to what is
// resident now (when the kernel allows it).
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
std::size_t PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}
std::size_t Resident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

void BM_FillAMillionRows(benchmark::State& state) {
  Screen screen;
  std::vector<std::array<std::string, 3>> plain;
  const auto baseline = [&] {
    std::vector<std::array<std::string, 3>>().swap(plain);
    RowTexts texts;
    for (int i = 1; i <= kMillion; ++i) {
      texts.Make(i);
      plain.push_back({});
      std::array<std::string, 3>& row = plain.back();
      row[0] = texts.id();
      row[1] = texts.keyword();
      row[2] = texts.count();
    }
    benchmark::DoNotOptimize(plain.data());
  };
  const auto measured = [&] {
    screen.list.Clear();
    screen.Pump();
    screen.Fill(kMillion);
  };
  bench_support::RunAgainst(state, baseline, measured, 2);
  std::vector<std::array<std::string, 3>>().swap(plain);

  // Memory: what the filled list holds, and the peak while it fills.
  screen.list.Clear();
  screen.Pump();
  malloc_trim(0);
  const std::size_t held_before = HeapInUse();
  ResetPeak();
  const std::size_t resident_before = Resident();
  screen.Fill(kMillion);
  const std::size_t held = HeapInUse() - held_before;
  const std::size_t peak = PeakResident() - resident_before;
  state.counters["held_bytes_per_row"] = static_cast<double>(held) / kMillion;
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["held_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FillAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// One wheel notch in the middle of the list: the rows in view painted and the view composed
// and shown, against composing and showing the whole frame.
void BM_WheelNotch(benchmark::State& state) {
  Screen screen;
  const int rows = static_cast<int>(state.range(0));
  screen.Fill(rows);
  screen.list.EnsureVisible(rows / 2);
  screen.Pump();
  bool down = true;
  const auto baseline = [&] {
    ComposeArea(&screen.host, MakeRectF(0, 0, 383, 343), nullptr, true);
  };
  const auto measured = [&] {
    // Notches a frame apart: each one is shown.
    screen.clock.advance(kFrameInterval);
    DispatchElementMessage(&screen.list, os::WM_MOUSEWHEEL, os::make_wparam(0, down ? -120 : 120),
                           0);
    down = !down;
  };
  bench_support::RunAgainst(state, baseline, measured, 300);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_WheelNotch)->Arg(1000)->Arg(kMillion)->Unit(benchmark::kMicrosecond);

// A row written and followed one row down, on the window's thread, at a scale given in
// halves (2: one pixel a unit, 3: one and a half, 4: two), against composing and showing the
// whole frame at that scale. Where a row is not a whole number of pixels high the rows cannot
// be moved by copying and are all painted.
void BM_FollowOneRowAtScale(benchmark::State& state) {
  Screen screen(static_cast<double>(state.range(0)) / 2.0);
  screen.Fill(20'000);
  int next = screen.list.last_visible + 1;
  const int painted_before = screen.list.rows_painted;
  const auto baseline = [&] {
    ComposeArea(&screen.host, MakeRectF(0, 0, 383, 343), nullptr, true);
  };
  const auto measured = [&] {
    if (next > 20'000) {
      screen.list.EnsureVisible(1);
      screen.Pump();
      next = screen.list.last_visible + 1;
    }
    screen.clock.advance(kFrameInterval);
    screen.list.SetCellText(next, 3, "12,345,678");
    screen.list.EnsureVisible(next);
    screen.Pump();
    ++next;
  };
  bench_support::RunAgainst(state, baseline, measured, 300);
  state.counters["rows_painted_per_row"] =
      static_cast<double>(screen.list.rows_painted - painted_before) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_FollowOneRowAtScale)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Process time of `calls` made by another thread while this one handles the window's messages.
double CallsFromAnotherThread(Screen& screen, int calls, const std::function<void(int)>& call) {
  constexpr std::uint32_t kDone = os::WM_USER + 77;
  const double start = ProcessSeconds();
  std::thread worker([&] {
    for (int i = 0; i < calls; ++i) call(i);
    screen.desktop.post_message(screen.window, kDone, 0, 0);
  });
  os::Message message;
  while (screen.desktop.get_message(message)) {
    if (message.message == kDone) break;
    screen.desktop.dispatch_message(message);
  }
  worker.join();
  return ProcessSeconds() - start;
}

// How the worker reaches the list for each row.
enum class RowCalls {
  kTwoCalls,  // the list's own cross-thread write, then its own cross-thread follow
  kRunStep,   // as a query run does: one waited step writes, one queued step follows
};

// The worker's pair per row, the list following it down one row a call, a thousand rows a
// second, against one bare send round trip from the worker's thread; and the frames shown for
// each thousand rows. BM_WorkerWriteAndFollow makes the list's own two waited calls,
// BM_RunRowStep the query run's one waited and one queued step.
void WriteAndFollow(benchmark::State& state, RowCalls calls) {
  constexpr int kRows = 20'000;
  constexpr int kCalls = 2'000;
  Screen screen;
  screen.Fill(kRows);
  int next = 1;
  const double round_trip =
      CallsFromAnotherThread(
          screen, kCalls,
          [&](int) { screen.desktop.send_message(screen.window, os::WM_NULL, 0, 0); }) /
      kCalls;
  double took = 0;
  std::int64_t pairs = 0;
  std::int64_t presents = 0;
  const int painted_before = screen.list.rows_painted;
  const int measured_before = screen.list.texts_measured;
  for (auto _ : state) {
    if (next + kCalls > kRows) {
      screen.list.EnsureVisible(1);
      screen.Pump();
      next = 1;
    }
    const int presents_before = screen.display.window(screen.window)->presents;
    took += CallsFromAnotherThread(screen, kCalls, [&](int i) {
      ListView& list = screen.list;
      const int row = next + i;
      if (calls == RowCalls::kTwoCalls) {
        list.SetCellText(row, 3, "12,345,678");
        list.EnsureVisible(row);
      } else {
        RunOnWindowThread(list, [&] { list.SetCellText(row, 3, "12,345,678"); });
        PostToWindowThread(list, [&list, row] { list.EnsureVisible(row); });
      }
      screen.clock.advance(std::chrono::milliseconds(1));
      // As in real time, the window's thread gets to each frame when it is due: at the end
      // of an interval the worker lets it catch up.
      if ((i + 1) % kFrameInterval.count() == 0) {
        while (screen.clock.idle_at() < screen.clock.now()) {
          std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
      }
    });
    // The last frame of the batch comes at the end of its interval.
    screen.clock.advance(kFrameInterval);
    screen.Pump();
    presents += screen.display.window(screen.window)->presents - presents_before;
    next += kCalls;
    pairs += kCalls;
  }
  state.counters["x_baseline"] = took / static_cast<double>(pairs) / round_trip;
  state.counters["frames_per_1000_rows"] = static_cast<double>(presents) * 1000.0 / pairs;
  state.counters["round_trip_us"] = round_trip * 1e6;
  state.counters["pair_us"] = took / static_cast<double>(pairs) * 1e6;
  // What a row written and followed costs the list: rows painted and cell texts laid out.
  state.counters["rows_painted_per_row"] =
      static_cast<double>(screen.list.rows_painted - painted_before) / static_cast<double>(pairs);
  state.counters["texts_measured_per_row"] =
      static_cast<double>(screen.list.texts_measured - measured_before) /
      static_cast<double>(pairs);

  // Where the time of a pair goes beyond the list's own work, against the same round trip: the
  // host composing and showing the view's area, and the scroll bar showing its new position.
  const ListView& list = screen.list;
  const RectF view{list.bounds.x + list.view.x, list.bounds.y + list.view.y, list.view.width,
                   list.view.height};
  double start = ProcessSeconds();
  for (int i = 0; i < kCalls; ++i) ComposeArea(&screen.host, view, nullptr, true);
  state.counters["host_view_x_baseline"] = (ProcessSeconds() - start) / kCalls / round_trip;
  const int position = screen.list.vertical_bar.Position();
  start = ProcessSeconds();
  for (int i = 0; i < kCalls; ++i) screen.list.vertical_bar.Position(position + 1 - i % 2 * 2);
  state.counters["scroll_bar_x_baseline"] = (ProcessSeconds() - start) / kCalls / round_trip;
}

void BM_WorkerWriteAndFollow(benchmark::State& state) {
  WriteAndFollow(state, RowCalls::kTwoCalls);
}
BENCHMARK(BM_WorkerWriteAndFollow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RunRowStep(benchmark::State& state) {
  WriteAndFollow(state, RowCalls::kRunStep);
}
BENCHMARK(BM_RunRowStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace directui::bench

BENCHMARK_MAIN();
