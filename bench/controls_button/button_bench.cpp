// What painting a whole button costs over drawing its caption alone: DrawState of an 80 x 40
// "开始查询" button in 微软雅黑 (face, gradient, borders, measuring and laying out the caption,
// the caption itself) against DrawTextEffect of the same caption with the same font and format.
// Each figure is a ratio (x_baseline) to the baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/support/thread_time.h"
#include "directui/controls/button.h"
#include "directui/core/base/ansi_text.h"
#include "directui/core/base/framework_init.h"
#include "directui/core/drawing/text_effects.h"
#include "directui/core/host/host.h"
#include "platform/gfx/font_config.h"
#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "platform/os/window_styles.h"

namespace directui::bench {
namespace {

namespace gfx = platform::gfx;
namespace os = platform::os;

constexpr int kBaselineRuns = 300;

// A host on a virtual screen with the start button on it, and a bare canvas of the button's
// size for the caption alone.
struct Scene {
  os::headless::HeadlessDisplay display;
  os::ManualClock clock;
  os::Desktop desktop{display, clock};
  Host host;
  Button button;
  gfx::Bitmap canvas = gfx::Bitmap::create(80, 40);
  gfx::Graphics graphics{canvas};

  bool Make() {
    if (!gfx::LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf")) return false;
    InitFramework(desktop);
    desktop.register_class({.name = "BenchWindow"});
    const os::Window window = desktop.create_window({.class_name = "BenchWindow",
                                                     .style = os::WS_VISIBLE,
                                                     .position = os::Point{0, 0},
                                                     .size = os::Size{300, 200}});
    if (host.Attach(desktop, window, {.background_colour = 0xFFFFFF, .caption_flags = 0}) != 1) {
      return false;
    }
    return button.Create(host.window, 105, 92, 80, 40, WideToAnsi(u"开始查询"),
                         {.font_name = WideToAnsi(u"微软雅黑")}) != nullptr &&
           button.font() != nullptr;
  }

  void CaptionAlone() {
    graphics.clear(0);
    DrawTextEffect(graphics, {16, 12, 50, 18}, u"开始查询", button.font(), 0xD2000000,
                   *button.SetStringFormat(), kTextEffectNone);
    benchmark::DoNotOptimize(canvas.pixels());
  }
};

void ButtonAgainstCaption(benchmark::State& state, bool update) {
  Scene scene;
  if (!scene.Make()) {
    state.SkipWithError("no host, button or font");
    return;
  }
  bench_support::RunAgainst(
      state, [&] { scene.CaptionAlone(); },
      [&] {
        scene.button.DrawState(kStateNormal, update);
        benchmark::DoNotOptimize(scene.button.canvas.pixels());
      },
      kBaselineRuns);
}

// Painting into the button's canvas only.
void BM_ButtonDrawState(benchmark::State& state) {
  ButtonAgainstCaption(state, false);
}
BENCHMARK(BM_ButtonDrawState)->Unit(benchmark::kMicrosecond);

// The same, pushed to the window: the host recomposes and presents the button's area.
void BM_ButtonDrawStateShown(benchmark::State& state) {
  ButtonAgainstCaption(state, true);
}
BENCHMARK(BM_ButtonDrawStateShown)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace directui::bench
BENCHMARK_MAIN();
